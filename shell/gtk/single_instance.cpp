#include "shell/gtk/single_instance.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace purrbox::shell {

namespace {

constexpr const char* kLockName = ".instance.lock";

class Instance final : public SingleInstance {
 public:
  Instance(int fd, std::function<void()> startedAgain) : fd_(fd), startedAgain_(std::move(startedAgain)) {
    // Starts where no session bus runs say so with this signal.
    usr2_ = g_unix_signal_add(SIGUSR2, &Instance::on_usr2, this);
  }
  ~Instance() override {
    if (usr2_) g_source_remove(usr2_);
    if (app_) {
      g_signal_handlers_disconnect_by_data(app_, this);
      g_object_unref(app_);
    }
    // A start that reads the file after the lock is gone must find no id: the process may end
    // and its id go to another before the next holder writes its own.
    if (::ftruncate(fd_, 0) != 0) std::perror("purrbox: cannot empty the lock file");
    ::close(fd_);  // lets the lock go
  }

  // The name on the session bus, taken over from a process that held it and is gone (a restart
  // replaces the process while the bus may not have noticed yet).
  void register_on_bus(const std::string& busId) {
    if (!g_application_id_is_valid(busId.c_str())) return;
    app_ = g_application_new(busId.c_str(),
                             static_cast<GApplicationFlags>(G_APPLICATION_ALLOW_REPLACEMENT | G_APPLICATION_REPLACE));
    g_signal_connect(app_, "activate", G_CALLBACK(&Instance::on_activate), this);
    GError* err = nullptr;
    if (!g_application_register(app_, nullptr, &err)) {
      std::fprintf(stderr, "purrbox: not on the session bus: %s\n", err ? err->message : "?");
      if (err) g_error_free(err);
    }
    // GApplication keeps its name until the process ends; losing it to a later start is
    // impossible while this one holds the lock.
  }

 private:
  static gboolean on_usr2(gpointer self) {
    static_cast<Instance*>(self)->startedAgain_();
    return G_SOURCE_CONTINUE;
  }
  static void on_activate(GApplication*, gpointer self) { static_cast<Instance*>(self)->startedAgain_(); }

  int fd_;
  std::function<void()> startedAgain_;
  guint usr2_ = 0;
  GApplication* app_ = nullptr;
};

// True when the running instance got word through the session bus.
bool tell_over_bus(const std::string& busId) {
  if (!g_application_id_is_valid(busId.c_str())) return false;
  GApplication* app = g_application_new(busId.c_str(), G_APPLICATION_ALLOW_REPLACEMENT);
  GError* err = nullptr;
  bool told = false;
  if (g_application_register(app, nullptr, &err) && g_application_get_is_remote(app)) {
    g_application_activate(app);
    if (GDBusConnection* bus = g_application_get_dbus_connection(app)) g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    told = true;
  }
  if (err) g_error_free(err);
  g_object_unref(app);
  return told;
}

// The holder's process id, written there whole (with its line end) once it took the lock; 0
// while there is none yet.
pid_t holder_of(int fd) {
  char buf[32] = {};
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(buf, &end, 10);
  if (end == buf || *end != '\n') return 0;
  return pid > 1 && pid != ::getpid() ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

std::string instance_bus_id(const std::string& identifier, const std::string& folder, const std::string& home) {
  if (!home.empty() && folder == home + "/.config/" + identifier) return identifier;
  // FNV-1a: short and stable; a bus name part must not start with a digit.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : folder) h = (h ^ c) * 1099511628211ull;
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".f%016llx", static_cast<unsigned long long>(h));
  return identifier + suffix;
}

std::unique_ptr<SingleInstance> claim_single_instance(const std::string& busId, const std::string& folder,
                                                      std::function<void()> startedAgain) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = folder + "/" + kLockName;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::runtime_error("cannot open the lock file " + path + ": " + std::strerror(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      const int err = errno;
      ::close(fd);
      throw std::runtime_error("cannot lock " + path + ": " + std::strerror(err));
    }
    if (!tell_over_bus(busId)) {
      // The holder writes its id just after it takes the lock: give it a moment.
      pid_t pid = 0;
      for (int i = 0; i < 50 && !(pid = holder_of(fd)); ++i) g_usleep(20 * 1000);
      if (pid) ::kill(pid, SIGUSR2);
    }
    ::close(fd);
    return nullptr;
  }
  // Emptied at once: an id left by a holder that did not end cleanly may name another process by now.
  if (::ftruncate(fd, 0) != 0)
    std::fprintf(stderr, "purrbox: cannot empty %s: %s\n", path.c_str(), std::strerror(errno));
  auto instance = std::make_unique<Instance>(fd, std::move(startedAgain));
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
    std::fprintf(stderr, "purrbox: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
  instance->register_on_bus(busId);
  return instance;
}

}  // namespace purrbox::shell
