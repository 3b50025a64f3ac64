// Runs the real executable under the test display and talks to its test control channel.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Status
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace purrbox::e2e {

using nlohmann::json;
using namespace std::chrono_literals;

inline bool have_display() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

class RunningApp {
 public:
  // Starts `exe` with a fresh XDG folder pair and a control socket; `env` adds variables.
  RunningApp(const std::string& exe, const std::vector<std::string>& args = {},
             const std::map<std::string, std::string>& env = {}) {
    char tmpl[] = "/tmp/purrbox-e2e-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    sock_ = dir_ + "/control.sock";
    std::string err = dir_ + "/stderr.txt";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
      ::setenv("XDG_CACHE_HOME", (dir_ + "/cache").c_str(), 1);
      ::setenv("PURRBOX_TEST_CONTROL", sock_.c_str(), 1);
      for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
      int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 2);
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(exe.c_str(), argv.data());
      ::_exit(127);
    }
  }
  ~RunningApp() {
    if (fd_ >= 0) ::close(fd_);
    if (!exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Exit code once the process ended within `timeout`, else nullopt.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }
  bool alive() {
    int status = 0;
    if (exited_) return false;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) exited_ = true;
    return !exited_;
  }
  std::string stderr_text() const {
    std::ifstream f(dir_ + "/stderr.txt");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  const std::string& dir() const { return dir_; }

  // One request on the control channel; {"ok":false,...} when it cannot be reached.
  json call(const json& request) {
    if (fd_ < 0 && !connect_control()) return {{"ok", false}, {"error", "no control channel"}};
    std::string line = request.dump() + "\n";
    if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return {{"ok", false}};
    std::string answer;
    char c;
    while (::read(fd_, &c, 1) == 1 && c != '\n') answer += c;
    return json::parse(answer, nullptr, false);
  }

  // Runs an async function body in a window's page; waits for the page's bridge first.
  json eval(const std::string& label, const std::string& body) {
    return call({{"op", "eval"}, {"label", label}, {"script", body}});
  }
  bool wait_pages(std::chrono::milliseconds timeout = 20s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      bool ready = true;
      for (const char* l : {"main", "preference"}) {
        json r = eval(l, "return document.readyState !== 'loading' && typeof window.__PURRBOX_SHELL__ === 'object'");
        ready = ready && r.value("ok", false) && r.value("value", false);
      }
      if (ready) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  json window(const std::string& label) {
    json w = call({{"op", "windows"}});
    for (const auto& x : w.value("windows", json::array()))
      if (x.value("label", "") == label) return x;
    return json();
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const auto& x : call({{"op", "windows"}}).value("windows", json::array())) out.push_back(x.value("label", ""));
    return out;
  }
  // Polls until pred(window) holds or the time is up; returns the last record.
  template <class Pred>
  json wait_window(const std::string& label, Pred pred, std::chrono::milliseconds timeout = 5s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    json w;
    while (std::chrono::steady_clock::now() < end) {
      w = window(label);
      if (!w.is_null() && pred(w)) return w;
      std::this_thread::sleep_for(50ms);
    }
    return w;
  }

 private:
  bool connect_control() {
    auto end = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < end && alive()) {
      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock_.c_str());
      if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        fd_ = fd;
        return true;
      }
      ::close(fd);
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  std::string dir_, sock_;
  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
};

// The X server's own view, independent of the shell.
class XView {
 public:
  XView() : d_(XOpenDisplay(nullptr)) {}
  ~XView() {
    if (d_) XCloseDisplay(d_);
  }
  // _NET_WORKAREA of the first desktop: x, y, width, height.
  std::vector<long> workarea() {
    std::vector<long> out;
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_WORKAREA", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data && n >= 4) {
      auto* v = reinterpret_cast<long*>(data);
      out.assign(v, v + 4);
    }
    if (data) XFree(data);
    if (out.empty()) out = {0, 0, DisplayWidth(d_, 0), DisplayHeight(d_, 0)};
    return out;
  }
  // Asks for a size as a user or another client would (the window manager applies the hints).
  void request_size(unsigned long xid, unsigned w, unsigned h) {
    XResizeWindow(d_, xid, w, h);
    XFlush(d_);
  }
  // The window manager's close (what the title-bar button does).
  void wm_close(unsigned long xid) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xid;
    e.xclient.message_type = XInternAtom(d_, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;
    XSendEvent(d_, DefaultRootWindow(d_), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d_);
  }
  explicit operator bool() const { return d_ != nullptr; }

 private:
  Display* d_;
};

}  // namespace purrbox::e2e
