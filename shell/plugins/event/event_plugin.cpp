/*
 * Maps the page commands listen, unlisten, emit and emit_to onto the shell's event system. Event
 * names are checked and targets parsed before the shell is called, so bad input ends as a
 * CommandError. The handlers for listen and unlisten use shell_, which init sets, so init has to
 * run before they are dispatched.
 */
#include "shell/plugins/event/event_plugin.h"

#include "shell/core/shell.h"

namespace purrbox::shell {
namespace {

std::string event_name(const Invocation& inv) {
  auto name = arg<std::string>(inv, "event");
  if (!valid_event_name(name))
    throw CommandError("invalid args `event` for command `" + inv.command +
                       "`: Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
  return name;
}

}  // namespace

EventTarget parse_event_target(const Json& value) {
  if (!value.is_object() || !value.contains("kind") || !value["kind"].is_string())
    throw CommandError("invalid event target");
  const std::string kind = value["kind"].get<std::string>();
  // Both kinds give a default-built target; a label sent along is ignored.
  if (kind == "Any" || kind == "App") return EventTarget{};
  if (kind == "AnyLabel" || kind == "Window" || kind == "Webview" || kind == "WebviewWindow") {
    auto label = value.find("label");
    if (label == value.end() || !label->is_string()) throw CommandError("invalid event target: missing label");
    return EventTarget{EventTarget::Kind::AnyLabel, label->get<std::string>()};
  }
  throw CommandError("invalid event target kind `" + kind + "`");
}

EventPlugin::EventPlugin() : CommandPlugin("event") {
  command("listen", [this](const Invocation& inv) -> Json {
    std::string event = event_name(inv);
    EventTarget target = parse_event_target(arg_or<Json>(inv, "target", Json{{"kind", "Any"}}));
    auto handler = arg<std::uint64_t>(inv, "handler");
    // Label and page come from the invocation, not from the arguments, so a page can register only
    // itself as the listener.
    Channel ch{inv.label, inv.page, handler};
    return shell_->listen(event, target, ch);
  });
  command("unlisten", [this](const Invocation& inv) -> Json {
    std::string event = event_name(inv);
    shell_->events().unlisten(event, arg<std::uint32_t>(inv, "eventId"), inv.label);
    return nullptr;
  });
  command("emit", [this](const Invocation& inv) -> Json {
    // A missing payload is sent as JSON null.
    app().emit(event_name(inv), arg_or<Json>(inv, "payload", Json()));
    return nullptr;
  });
  command("emit_to", [this](const Invocation& inv) -> Json {
    EventTarget target = parse_event_target(arg<Json>(inv, "target"));
    app().emit_to(target, event_name(inv), arg_or<Json>(inv, "payload", Json()));
    return nullptr;
  });
}

void EventPlugin::init(const Json& settings, AppHandle& app) {
  CommandPlugin::init(settings, app);
  // listen and events are reached through Shell, not AppHandle. Throwing here keeps the handlers
  // from ever running with a null shell_.
  shell_ = dynamic_cast<Shell*>(&app);
  if (!shell_) throw std::runtime_error("the event plugin needs the shell");
}

}  // namespace purrbox::shell
