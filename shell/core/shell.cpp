/*
 * Builds the shell, runs its loop and carries traffic between pages, plugins and the backend. The
 * builder prepares the backend before it initialises the plugins; once the loop is ready, the
 * configured windows are created and then the start-up hook runs. Page messages are parsed, routed
 * against the permissions and handed to a plugin, while events travel back through channels tied
 * to one page load. Failures inside the loop are stored and thrown by run() after the loop ends,
 * and a restart likewise waits until then.
 */
#include "shell/core/shell.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "shell/core/context.h"
#include "shell/bridge/message.h"

namespace purrbox::shell {

// The default hook reports success, so loop_ready() can call setup_ without testing for an empty
// function.
ShellBuilder::ShellBuilder() : setup_([](AppHandle&) { return Status(); }) {}

ShellBuilder& ShellBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

ShellBuilder& ShellBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

ShellBuilder& ShellBuilder::on_window_event(WindowEventHook hook) {
  windowHooks_.push_back(std::move(hook));
  return *this;
}

ShellBuilder& ShellBuilder::builtins(std::vector<std::unique_ptr<Plugin>> plugins) {
  builtins_ = std::move(plugins);
  return *this;
}

std::unique_ptr<Shell> ShellBuilder::build(AppContext context, std::unique_ptr<Backend> backend) {
  // Both lists are moved out and cleared, so the builder holds no plugins after this call.
  std::vector<std::unique_ptr<Plugin>> all = std::move(builtins_);
  builtins_.clear();
  for (auto& p : plugins_) all.push_back(std::move(p));
  plugins_.clear();
  std::set<std::string, std::less<>> names;
  // Names must be unique because find_plugin() returns the first match, and a second plugin of
  // that name could never be reached.
  for (const auto& p : all) {
    if (!names.insert(p->name()).second) throw ShellError("plugin " + p->name() + " is registered twice");
  }
  auto ctx = std::make_unique<AppContext>(std::move(context));
  // The constructor is private and open to this friend class, so make_unique cannot call it.
  std::unique_ptr<Shell> shell(
      new Shell(std::move(ctx), std::move(backend), std::move(all), std::move(setup_), std::move(windowHooks_)));
  try {
    // Passes HandedOver through unchanged, so the caller can tell a start taken over by the
    // running program from a failed one.
    shell->backend_->prepare(*shell->context_, *shell);
  } catch (const HandedOver&) {
    throw;
  } catch (const std::exception& e) {
    throw ShellError(std::string("the platform could not be set up: ") + e.what());
  }
  for (auto& p : shell->plugins_) {
    const auto& settings = shell->context_->config.pluginSettings;
    auto it = settings.find(p->name());
    try {
      // A plugin without an entry gets a null Json. A failure here destroys the half-started shell
      // as the exception leaves.
      p->init(it == settings.end() ? Json() : it->second, *shell);
    } catch (const std::exception& e) {
      throw ShellError("failed to initialize plugin `" + p->name() + "`: " + e.what());
    }
  }
  return shell;
}

Shell::Shell(std::unique_ptr<AppContext> context, std::unique_ptr<Backend> backend,
             std::vector<std::unique_ptr<Plugin>> plugins, SetupHook setup, std::vector<WindowEventHook> hooks)
    : context_(std::move(context)),
      backend_(std::move(backend)),
      plugins_(std::move(plugins)),
      setup_(std::move(setup)),
      windowHooks_(std::move(hooks)) {
  // Copies the strings, since later changes to the environment may alter or move what environ
  // points to.
  for (char** e = environ; e && *e; ++e) startEnvironment_.emplace_back(*e);
}

Shell::~Shell() = default;

int Shell::run() {
  int code = backend_->run();
  // A stored failure comes before a restart, so a shell that could not start does not run itself
  // again.
  if (!fatal_.empty()) throw ShellError(fatal_);
  if (restartRequested_) {
    // execve replaces the process without flushing stdio, so buffered output would be lost.
    std::fflush(nullptr);
    char path[4096];
    // readlink does not terminate the path; one byte is left free for the zero added below.
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n > 0) {
      path[n] = '\0';
      std::vector<char*> args;
      std::string cmdline;
      if (FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
        char buf[4096];
        size_t len;
        while ((len = std::fread(buf, 1, sizeof buf, f)) > 0) cmdline.append(buf, len);
        std::fclose(f);
      }
      // The arguments are separated by zero bytes: for "a\0bc\0" i goes 0, 2, 5 and stops at the
      // size. The pointers lead into cmdline, which must not change from here on.
      for (size_t i = 0; i < cmdline.size(); i += std::strlen(cmdline.data() + i) + 1) args.push_back(cmdline.data() + i);
      // With no readable command line, the program's path serves as argv[0].
      if (args.empty()) args.push_back(path);
      args.push_back(nullptr);
      std::vector<char*> env;
      for (std::string& e : startEnvironment_) env.push_back(e.data());
      env.push_back(nullptr);
      ::execve(path, args.data(), env.data());
    }
    // execve returns only when it fails, so this is reached after that or after a failed readlink.
    throw ShellError("restart failed");
  }
  return code;
}

const AppContext& Shell::context() const { return *context_; }

// Searches in creation order, which started_again() also relies on to find the first window.
Window* Shell::window(std::string_view label) {
  for (auto& [l, w] : windows_)
    if (l == label) return w;
  return nullptr;
}

std::vector<std::string> Shell::window_labels() const {
  std::vector<std::string> out;
  for (const auto& [l, w] : windows_) out.push_back(l);
  return out;
}

std::vector<Monitor> Shell::available_monitors() { return backend_->monitors(); }
std::optional<Monitor> Shell::primary_monitor() { return backend_->primary_monitor(); }
Result<PhysicalPosition> Shell::cursor_position() { return backend_->cursor_position(); }

void Shell::emit(const std::string& event, const Json& payload) {
  // The recipients are collected once, before anything is sent, and the same list then decides
  // which windows' pages missed the event.
  std::vector<Listener> heard = events_.recipients(event, nullptr);
  for (const Listener& l : heard) send(l.channel, Json{{"event", event}, {"id", l.id}, {"payload", payload}});
  for (const auto& [label, w] : windows_) hold_unheard(label, heard, event, nullptr, payload);
}

void Shell::emit_to(const EventTarget& target, const std::string& event, const Json& payload) {
  // An Any target reaches everybody, so it takes the path of emit(). Other kinds hold the event
  // for the named window only, and only if that window exists.
  if (target.kind == EventTarget::Kind::Any) return emit(event, payload);
  std::vector<Listener> heard = events_.recipients(event, &target);
  for (const Listener& l : heard) send(l.channel, Json{{"event", event}, {"id", l.id}, {"payload", payload}});
  if (window(target.label)) hold_unheard(target.label, heard, event, &target, payload);
}

void Shell::hold_unheard(const std::string& label, const std::vector<Listener>& heard, const std::string& event,
                         const EventTarget* to, const Json& payload) {
  // Holds the event only while the page is still coming up and none of its own listeners was
  // reached. If "main" is loading and only "other" heard the event, it is kept for "main" until
  // listen() collects it.
  if (!held_.coming_up(label, HeldEvents::Clock::now())) return;
  if (std::any_of(heard.begin(), heard.end(), [&](const Listener& l) { return l.channel.label == label; })) return;
  held_.hold(label, event, to, payload);
}

std::uint32_t Shell::listen(const std::string& event, const EventTarget& target, const Channel& channel) {
  std::uint32_t id = events_.listen(event, target, channel);
  Listener listener{id, event, target, channel};
  // At once, so that nothing sent later overtakes them (the page's handler is set before it asks).
  for (const Json& payload : held_.take(listener, HeldEvents::Clock::now()))
    send(channel, Json{{"event", event}, {"id", id}, {"payload", payload}});
  return id;
}

void Shell::send(const Channel& channel, const Json& payload) {
  // A channel belongs to one page load. After a reload raises the count from 3 to 4, a channel
  // made under 3 is dropped here, as its callback went with the old page.
  auto it = pages_.find(channel.label);
  if (it == pages_.end() || it->second != channel.page || !window(channel.label)) return;
  Json detail{{"cb", channel.callback}, {"payload", payload}};
  backend_->deliver_channel(channel.label, detail.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Channel Shell::channel(const std::string& label, std::uint64_t callback) {
  auto it = pages_.find(label);
  // A label that has not loaded a page gets 0. Loads count from 1, so such a channel matches no
  // later page either.
  return Channel{label, it == pages_.end() ? 0 : it->second, callback};
}

// Creates an empty table on first use of a label.
ResourceTable& Shell::resources(const std::string& label) { return resources_[label]; }

void Shell::post(std::function<void()> fn) { backend_->post(std::move(fn)); }

void Shell::exit(int code) {
  if (exiting_) return;
  // Set before the plugins run, so an on_exit that calls exit() again returns at once. The first
  // exit code wins.
  exiting_ = true;
  run_exit_handling();
  backend_->quit(code);
}

void Shell::restart() {
  // Only marks the wish; run() starts the program anew after the loop has ended and the plugins
  // have had their on_exit.
  restartRequested_ = true;
  exit(0);
}

namespace {

// Runs one step of every plugin in order; a failure is logged and the others still run.
void each_plugin(const std::vector<std::unique_ptr<Plugin>>& plugins, void (Plugin::*step)(), const char* when) {
  for (const auto& p : plugins) {
    try {
      (p.get()->*step)();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "purrbox: plugin %s failed %s: %s\n", p->name().c_str(), when, e.what());
    }
  }
}

}  // namespace

void Shell::run_exit_handling() { each_plugin(plugins_, &Plugin::on_exit, "at exit"); }

void Shell::display_lost() {
  if (exiting_) return;
  // Shares the flag with exit(), so a later exit() neither runs on_exit nor touches the backend.
  exiting_ = true;
  each_plugin(plugins_, &Plugin::on_display_lost, "when the display was lost");
}

void Shell::started_again() {
  // The first configured window is the one the user knows the program by.
  if (windows_.empty()) return;
  const auto& [label, w] = windows_.front();
  (void)w->show();
  (void)w->set_focus();
  // Its page keeps what it shows in the settings: it hears of the show to record it.
  emit_to(EventTarget{EventTarget::Kind::AnyLabel, label}, "purrbox-started-again", Json::object());
}

void Shell::web_address_not_opened(const std::string& label, const std::string& uri, const std::string& why) {
  if (exiting_) return;
  emit_to(EventTarget{EventTarget::Kind::AnyLabel, label}, kWebAddressNotOpenedEvent, Json{{"url", uri}, {"error", why}});
}

Plugin* Shell::find_plugin(std::string_view name) const {
  for (const auto& p : plugins_)
    if (p->name() == name) return p.get();
  return nullptr;
}

void Shell::page_message(const std::string& label, bool localOrigin, const std::string& text, Reply reply) {
  // Each refusal on the way answers the Reply itself, so the page learns whether the text, the
  // route or the plugin failed.
  auto message = parse_page_message(text);
  if (!message) {
    reply.reject("invalid message");
    return;
  }
  CommandRoute route = route_page_command(
      context_->permissions, message->cmd, localOrigin, label,
      [this](std::string_view plugin) { return find_plugin(plugin) != nullptr; },
      [this](std::string_view plugin, std::string_view command) {
        Plugin* p = find_plugin(plugin);
        return p && p->has_command(command);
      });
  if (!route.ok) {
    reply.reject(route.error);
    return;
  }
  Plugin* plugin = find_plugin(route.plugin);
  auto page = pages_.find(label);
  // The Reply is copied into the invocation, leaving this one to reject with if the plugin throws.
  // A sender with no recorded load gets page 0.
  Invocation inv{route.command, std::move(message->args), label, page == pages_.end() ? 0 : page->second, reply};
  try {
    plugin->invoke(std::move(inv));
  } catch (const std::exception& e) {
    reply.reject(e.what());
  }
}

void Shell::page_loading(const std::string& label) {
  // Raised first, so whatever resource destructors or plugins send to old channels below is
  // already stale and dropped.
  ++pages_[label];
  held_.page_loading(label, HeldEvents::Clock::now());
  resources_[label].clear();
  events_.drop_page(label);
  for (auto& p : plugins_) {
    try {
      p->page_reloaded(label);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "purrbox: plugin %s failed on reload: %s\n", p->name().c_str(), e.what());
    }
  }
}

void Shell::page_loaded(const std::string& label) { held_.page_loaded(label, HeldEvents::Clock::now()); }

void Shell::loop_ready() {
  for (const WindowDefinition& def : context_->config.windows) {
    if (!def.create) continue;
    try {
      Window& w = backend_->create_window(def);
      windows_.emplace_back(def.label, &w);
    } catch (const std::exception& e) {
      // Not thrown through the backend's loop: the text is kept, the loop is told to quit, and
      // run() throws it.
      fatal_ = "failed to create window `" + def.label + "`: " + e.what();
      backend_->quit(101);
      return;
    }
  }
  if (setupDone_) return;
  setupDone_ = true;
  Status s;
  try {
    s = setup_(*this);
  } catch (const std::exception& e) {
    // A hook that throws ends the start-up in the same way as one that returns a failure.
    s = Status::failure(e.what());
  }
  if (!s) {
    fatal_ = "the start-up hook failed: " + s.error();
    backend_->quit(101);
  }
}

void Shell::window_event(Window& window, WindowEvent& event) {
  // Hooks run before the clean-up below, so on Destroyed they still find the window by its label
  // and its resources in place.
  for (auto& hook : windowHooks_) {
    try {
      hook(window, event);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "purrbox: window-event hook failed: %s\n", e.what());
    }
  }
  if (event.kind() == WindowEventKind::Destroyed) {
    std::string label = window.label();
    // The entry in pages_ stays: a new window with this label continues the count, and channels of
    // the old one cannot match it.
    std::erase_if(windows_, [&](const auto& p) { return p.second == &window; });
    resources_.erase(label);
    events_.drop_page(label);
    held_.window_gone(label);
    // Closing the last window ends the program with code 0, unless an exit is already under way.
    if (windows_.empty()) exit(0);
  }
}

AssetResponse Shell::serve(const std::string& uri) {
  return serve_asset(context_->assets, uri, kLocalOrigin);
}

}  // namespace purrbox::shell
