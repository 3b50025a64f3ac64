// Shell plugins and how they serve page commands.
//
// A page calls invoke("plugin:<name>|<command>", args). The shell checks the command against the
// permission table, finds the plugin registered under <name>, asks has_command(<command>) and then
// calls invoke() on the main thread with an Invocation: the command, the parsed JSON args (always
// an object), the sender's window label and a Reply. The page's promise settles when the Reply is
// answered, now or later; a Reply dropped unanswered rejects with "command was dropped", so no
// caller ever hangs.
//
// Most plugins derive from CommandPlugin and register their commands in the constructor:
//
//   class ClockPlugin : public CommandPlugin {
//    public:
//     ClockPlugin() : CommandPlugin("clock") {
//       // Answers at once: return the JSON answer, or throw CommandError("text") to reject.
//       command("now", [](const Invocation& inv) -> Json { return std::time(nullptr); });
//       // Answers later: keep the Reply (it is copyable) and call resolve()/reject() once.
//       async_command("wait", [this](Invocation inv) { timers_.push_back(std::move(inv.reply)); });
//     }
//   };
//
// and are registered with ShellBuilder::plugin(std::make_unique<ClockPlugin>()). init() gets the
// plugin's entry of the configuration's plugin settings (null when absent) and the AppHandle; a
// throw from init() ends start-up as a shell build failure. Arguments are read with arg<T>(inv,
// "name") (missing or ill-typed: CommandError "invalid args `name` for command `cmd`: ...").
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/core/app.h"

namespace purrbox::shell {

// Thrown by command handlers: the text becomes the page's rejection message.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The answer to one page command; copyable, answered at most once (later answers are ignored).
// Safe to answer from any thread.
class Reply {
 public:
  using Sink = std::function<void(bool ok, std::string text)>;  // text: JSON answer or error
  Reply() = default;
  explicit Reply(Sink sink);
  void resolve(const Json& value) const;
  void reject(const std::string& error) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct Invocation {
  std::string command;   // without "plugin:<name>|"
  Json args;             // always an object
  std::string label;     // the sender's window label, from the shell's own record
  std::uint64_t page = 0;  // the sender's page load (see Channel)
  Reply reply;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual const std::string& name() const = 0;
  virtual void init(const Json& settings, AppHandle& app) {
    (void)settings;
    (void)app;
  }
  virtual bool has_command(std::string_view command) const = 0;
  virtual void invoke(Invocation invocation) = 0;
  // The page of `label` is about to load anew (reload or first load): drop what it owned.
  virtual void page_reloaded(const std::string& label) { (void)label; }
  // The shell is ending (exit or restart).
  virtual void on_exit() {}
  // The process ends at once because the display is gone: write what must not be lost, touching
  // no window or other toolkit object. on_exit is not called then.
  virtual void on_display_lost() {}
};

class CommandPlugin : public Plugin {
 public:
  using SyncHandler = std::function<Json(const Invocation&)>;
  using AsyncHandler = std::function<void(Invocation)>;

  explicit CommandPlugin(std::string name) : name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  bool has_command(std::string_view command) const override;
  void invoke(Invocation invocation) override;

 protected:
  void command(const std::string& name, SyncHandler handler);
  void async_command(const std::string& name, AsyncHandler handler);
  AppHandle& app() const;  // valid after init()
  void init(const Json& settings, AppHandle& app) override;

 private:
  std::string name_;
  std::map<std::string, AsyncHandler, std::less<>> handlers_;
  AppHandle* app_ = nullptr;
};

// Reads args[key] as T; throws CommandError when it is missing or of another type.
template <class T>
T arg(const Invocation& inv, const char* key) {
  auto it = inv.args.find(key);
  if (it == inv.args.end())
    throw CommandError("invalid args `" + std::string(key) + "` for command `" + inv.command +
                       "`: command " + inv.command + " missing required key " + key);
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    // JSON numbers convert silently (-1 to a huge unsigned, 2.5 to 2): take exact integers only.
    bool fits = false;
    if (it->is_number_unsigned()) {
      fits = it->template get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    } else if (it->is_number_integer()) {
      auto v = it->template get<std::int64_t>();
      fits = std::is_signed_v<T> ? (v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                                    v <= static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                                 : v >= 0 && static_cast<std::uint64_t>(v) <= std::numeric_limits<T>::max();
    }
    if (!fits)
      throw CommandError("invalid args `" + std::string(key) + "` for command `" + inv.command +
                         "`: expected an integer in range, found " + it->dump());
    return it->template get<T>();
  }
  try {
    return it->template get<T>();
  } catch (const nlohmann::json::exception& e) {
    throw CommandError("invalid args `" + std::string(key) + "` for command `" + inv.command + "`: " + e.what());
  }
}

// Like arg() but a missing key or null gives `fallback`.
template <class T>
T arg_or(const Invocation& inv, const char* key, T fallback) {
  auto it = inv.args.find(key);
  if (it == inv.args.end() || it->is_null()) return fallback;
  return arg<T>(inv, key);
}

// Size and position arguments: {"Logical": {...}} or {"Physical": {...}}.
Size parse_size(const Json& value);
Position parse_position(const Json& value);

}  // namespace purrbox::shell
