// The program for the bridge benchmark: the real shell and web app, plus a bare script-message
// handler "purrbox-echo" in every view's main world that answers each message with its own text.
// It is the baseline the bridge is measured against; the shipped program has no such handler.
// For telling the costs apart, "purrbox-echo" also exists in the bridge's isolated world, and the
// control op {"op":"bench_eval_bridge_world","label":l,"script":s} runs an async function body
// there.
#include <webkit2/webkit2.h>

#include <map>
#include <memory>

#include "shell/gtk/bridge_scripts.h"
#include "shell/gtk/gtk_window.h"
#include "shell/gtk/test_control.h"
#include "src/lib/app.h"

namespace {

using namespace purrbox;
using namespace purrbox::shell;

gboolean on_echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  char* text = jsc_value_to_string(value);
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), text ? text : "");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  g_free(text);
  return TRUE;
}

// Forwards everything; adds the echo handler to each view it creates.
class EchoBackend final : public Backend {
 public:
  explicit EchoBackend(std::unique_ptr<Backend> inner) : inner_(std::move(inner)) {}
  void prepare(const AppContext& c, BackendHost& h) override { inner_->prepare(c, h); }
  Window& create_window(const WindowDefinition& d) override {
    Window& w = inner_->create_window(d);
    if (auto* g = dynamic_cast<GtkShellWindow*>(&w)) {
      WebKitUserContentManager* ucm = webkit_web_view_get_user_content_manager(g->view());
      g_signal_connect(ucm, "script-message-with-reply-received::purrbox-echo", G_CALLBACK(on_echo), nullptr);
      webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "purrbox-echo", nullptr);
      webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "purrbox-echo", kBridgeWorld);
      views_[d.label] = g->view();
    }
    return w;
  }
  int run() override { return inner_->run(); }
  void quit(int code) override { inner_->quit(code); }
  void post(std::function<void()> fn) override { inner_->post(std::move(fn)); }
  void deliver_channel(const std::string& l, const std::string& d) override { inner_->deliver_channel(l, d); }
  std::vector<Monitor> monitors() override { return inner_->monitors(); }
  std::optional<Monitor> primary_monitor() override { return inner_->primary_monitor(); }
  Result<PhysicalPosition> cursor_position() override { return inner_->cursor_position(); }

  WebKitWebView* view(const std::string& label) const {
    auto it = views_.find(label);
    return it == views_.end() ? nullptr : it->second;
  }

 private:
  std::unique_ptr<Backend> inner_;
  std::map<std::string, WebKitWebView*> views_;
};

EchoBackend* g_backend = nullptr;

void eval_bridge_world(const nlohmann::json& req, std::function<void(nlohmann::json)> answer) {
  WebKitWebView* view = g_backend ? g_backend->view(req.value("label", "")) : nullptr;
  if (!view) return answer({{"ok", false}, {"error", "no window"}});
  const std::string script = req.value("script", "");
  auto* done = new std::function<void(nlohmann::json)>(std::move(answer));
  webkit_web_view_call_async_javascript_function(
      view, script.c_str(), static_cast<gssize>(script.size()), nullptr, kBridgeWorld, nullptr, nullptr,
      +[](GObject* src, GAsyncResult* res, gpointer p) {
        std::unique_ptr<std::function<void(nlohmann::json)>> cb(static_cast<std::function<void(nlohmann::json)>*>(p));
        GError* err = nullptr;
        JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
        if (!v) {
          (*cb)({{"ok", false}, {"error", err ? err->message : "script failed"}});
          if (err) g_error_free(err);
          return;
        }
        char* text = jsc_value_to_json(v, 0);
        nlohmann::json out = text ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
        g_free(text);
        g_object_unref(v);
        (*cb)({{"ok", true}, {"value", out.is_discarded() ? nlohmann::json() : out}});
      },
      done);
}

}  // namespace

int main(int argc, char** argv) {
  static StartupSeams seams;
  seams.wrapBackend = [](std::unique_ptr<Backend> b) -> std::unique_ptr<Backend> {
    auto wrapped = std::make_unique<EchoBackend>(std::move(b));
    g_backend = wrapped.get();
    return wrapped;
  };
  register_test_op("bench_eval_bridge_world", eval_bridge_world);
  set_startup_seams(&seams);
  return program_entry(argc, argv);
}
