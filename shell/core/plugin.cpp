/*
 * Routes a page command to its handler and settles its Reply at most once. Copies of a Reply share
 * one State, so whichever copy answers first wins, and the last copy to go rejects if none did.
 * CommandPlugin keeps its handlers in one map; invoke() looks the command up and turns a handler's
 * exception into a rejection. The parsers at the end read tagged sizes and positions and report
 * bad input with CommandError, which invoke() passes on in the same way.
 */
#include "shell/core/plugin.h"

#include <mutex>

namespace purrbox::shell {

struct Reply::State {
  std::mutex mutex;
  Sink sink;
  bool answered = false;

  void answer(bool ok, std::string text) {
    // The sink is moved out under the lock but called after it is released, so a sink that asks
    // answered() on the same Reply does not deadlock.
    Sink s;
    {
      std::lock_guard lock(mutex);
      if (answered) return;
      answered = true;
      s = std::move(sink);
    }
    if (s) s(ok, std::move(text));
  }
  // Needs no lock: it runs when the last copy is gone, so no other holder can reach the state.
  ~State() {
    // Nobody answered: the page must not wait forever.
    if (!answered && sink) sink(false, "command was dropped");
  }
};

Reply::Reply(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void Reply::resolve(const Json& value) const {
  // The replace handler swaps invalid UTF-8 for a replacement character, where the default one
  // would throw.
  if (state_) state_->answer(true, value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Reply::reject(const std::string& error) const {
  if (state_) state_->answer(false, error);
}

bool Reply::answered() const {
  // An empty Reply has nobody to answer, so it counts as answered.
  if (!state_) return true;
  std::lock_guard lock(state_->mutex);
  return state_->answered;
}

bool CommandPlugin::has_command(std::string_view command) const { return handlers_.find(command) != handlers_.end(); }

void CommandPlugin::invoke(Invocation invocation) {
  auto it = handlers_.find(invocation.command);
  if (it == handlers_.end()) {
    invocation.reply.reject("Command " + invocation.command + " not found");
    return;
  }
  // Copied before the invocation is moved away, so a throwing handler can still be rejected. If it
  // had already answered, this reject is ignored.
  Reply reply = invocation.reply;
  try {
    it->second(std::move(invocation));
  } catch (const CommandError& e) {
    reply.reject(e.what());
  } catch (const nlohmann::json::exception& e) {
    reply.reject(e.what());
  } catch (const std::exception& e) {
    reply.reject(e.what());
  }
}

void CommandPlugin::command(const std::string& name, SyncHandler handler) {
  // Wraps the handler in the asynchronous form, so invoke() knows one kind only. A throw from h
  // leaves the Reply unanswered for invoke() to reject.
  handlers_[name] = [h = std::move(handler)](Invocation inv) { inv.reply.resolve(h(inv)); };
}

void CommandPlugin::async_command(const std::string& name, AsyncHandler handler) { handlers_[name] = std::move(handler); }

AppHandle& CommandPlugin::app() const {
  if (!app_) throw CommandError("plugin " + name_ + " is not initialised");
  return *app_;
}

void CommandPlugin::init(const Json& settings, AppHandle& app) {
  (void)settings;
  // An override of init() must call this one, or app() keeps throwing.
  app_ = &app;
}

namespace {

// Returns a reference into `value`, which must outlive it. Exactly one key is accepted, so giving
// both units is an error.
const Json& unit_body(const Json& value, const char*& unit) {
  if (!value.is_object() || value.size() != 1) throw CommandError("expected {\"Logical\": ...} or {\"Physical\": ...}");
  if (value.contains("Logical")) {
    unit = "Logical";
  } else if (value.contains("Physical")) {
    unit = "Physical";
  } else {
    throw CommandError("expected {\"Logical\": ...} or {\"Physical\": ...}");
  }
  const Json& body = value.at(unit);
  if (!body.is_object()) throw CommandError(std::string(unit) + " must be an object");
  return body;
}

double number(const Json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_number()) throw CommandError(std::string("missing number `") + key + "`");
  return it->get<double>();
}

template <class T>
T integral(const Json& body, const char* key) {
  double v = number(body, key);
  // Checked before the cast, because converting an out-of-range double to an integer is undefined.
  // For uint32, 4294967296 and -1 throw, while 2.5 passes and is cut to 2.
  if (v < static_cast<double>(std::numeric_limits<T>::min()) || v > static_cast<double>(std::numeric_limits<T>::max()))
    throw CommandError(std::string("`") + key + "` out of range");
  return static_cast<T>(v);
}

}  // namespace

Size parse_size(const Json& value) {
  const char* unit = nullptr;
  const Json& body = unit_body(value, unit);
  if (std::string_view(unit) == "Logical") {
    double w = number(body, "width"), h = number(body, "height");
    // Written as negated comparisons so that NaN, which fails every comparison, is refused too.
    if (!(w >= 0) || !(h >= 0) || w > 1e6 || h > 1e6) throw CommandError("size out of range");
    return LogicalSize{w, h};
  }
  return PhysicalSize{integral<std::uint32_t>(body, "width"), integral<std::uint32_t>(body, "height")};
}

Position parse_position(const Json& value) {
  const char* unit = nullptr;
  const Json& body = unit_body(value, unit);
  if (std::string_view(unit) == "Logical") {
    double x = number(body, "x"), y = number(body, "y");
    if (!(x > -1e7 && x < 1e7) || !(y > -1e7 && y < 1e7)) throw CommandError("position out of range");
    return LogicalPosition{x, y};
  }
  return PhysicalPosition{integral<std::int32_t>(body, "x"), integral<std::int32_t>(body, "y")};
}

}  // namespace purrbox::shell
