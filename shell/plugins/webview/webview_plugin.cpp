/*
 * Answers page commands about web views by way of the app's windows, since a view and its window
 * share one label. The handlers registered in the constructor run later, when a command is
 * invoked. Position, size and devtools requests resolve their label through target(), which turns
 * an unknown label into a CommandError. A creation request passes a chain of checks that only
 * decides which error is thrown, because no path through it makes a window.
 */
#include "shell/plugins/webview/webview_plugin.h"

#include <cctype>

#include "shell/core/context.h"

namespace purrbox::shell {

bool is_local_page_url(std::string_view url) {
  constexpr std::string_view local = "purrbox://localhost";
  if (url.starts_with(local)) {
    auto rest = url.substr(local.size());
    return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
  }
  // Protocol-relative ("//host/x") and backslash forms reach other hosts.
  if (url.starts_with("//") || url.starts_with("\\") || url.starts_with("/\\")) return false;
  // Any scheme (http:, data:, javascript:, file:) leaves the origin. A scheme is letters first,
  // then letters, digits, "+", "-", "." up to ":", before any "/", "?" or "#".
  for (std::size_t i = 0; i < url.size(); ++i) {
    // The std::isalpha family is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (c == ':') return i == 0;  // ":x" has no scheme: a relative path
    if (c == '/' || c == '?' || c == '#') return true;
    bool schemeChar = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!schemeChar) return true;
  }
  return true;
}

namespace {

Window& target(AppHandle& app, const Invocation& inv) {
  auto label = arg<std::string>(inv, "label");
  Window* w = app.window(label);
  if (!w) throw CommandError("webview not found: " + label);
  return *w;
}

}  // namespace

WebviewPlugin::WebviewPlugin() : CommandPlugin("webview") {
  command("get_all_webviews", [this](const Invocation&) -> Json {
    Json out = Json::array();
    for (const std::string& l : app().window_labels()) out.push_back({{"label", l}, {"windowLabel", l}});
    return out;
  });
  // The view fills its window.
  command("webview_position", [this](const Invocation& inv) -> Json {
    (void)target(app(), inv);
    return Json{{"x", 0}, {"y", 0}};
  });
  command("webview_size", [this](const Invocation& inv) -> Json {
    auto size = target(app(), inv).inner_size();
    if (!size) throw CommandError(size.error());
    return Json{{"width", size->width}, {"height", size->height}};
  });
  // No window definition enables the development tools, so there is nothing to toggle.
  command("internal_toggle_devtools", [this](const Invocation& inv) -> Json {
    Window& w = target(app(), inv);
    throw CommandError("development tools are not available in window " + w.label());
  });
  command("create_webview_window", [this](const Invocation& inv) -> Json {
    Json options = arg<Json>(inv, "options");
    if (!options.is_object()) throw CommandError("invalid args `options` for command `create_webview_window`");
    std::string label = options.value("label", "");
    bool configured = false;
    for (const WindowDefinition& d : app().context().config.windows) configured = configured || d.label == label;
    if (!configured)
      throw CommandError("creating windows is not supported: `" + label + "` is not a configured window");
    // A missing or non-string url becomes the empty string, which is_local_page_url takes as a
    // relative path, so such a request goes on to the checks below.
    std::string url = options.contains("url") && options["url"].is_string() ? options["url"].get<std::string>() : "";
    if (!is_local_page_url(url))
      throw CommandError("creating windows is not supported: `" + url + "` is not on the local origin");
    if (app().window(label)) throw CommandError("a window labelled `" + label + "` already exists");
    throw CommandError("creating windows is not supported");
  });
}

}  // namespace purrbox::shell
