// Runs a program (the real executable, or a helper of the tests and benchmarks) with fresh XDG
// folders, standard error in a file and, unless turned off, the test control channel; talks to
// that channel. The program and everything it starts (its web processes) end when it is dropped.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace purrbox::testing {

using nlohmann::json;
using namespace std::chrono_literals;

inline bool have_display() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

class RunningApp {
 public:
  // Starts `exe` with a fresh XDG folder pair; `env` adds variables; `control` sets the control socket.
  RunningApp(const std::string& exe, const std::vector<std::string>& args = {},
             const std::map<std::string, std::string>& env = {}, bool control = true) {
    char tmpl[] = "/tmp/purrbox-run-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    sock_ = dir_ + "/control.sock";
    std::string err = dir_ + "/stderr.txt";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      ::setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
      ::setenv("XDG_CACHE_HOME", (dir_ + "/cache").c_str(), 1);
      if (control) ::setenv("PURRBOX_TEST_CONTROL", sock_.c_str(), 1);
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
  RunningApp(const RunningApp&) = delete;
  RunningApp& operator=(const RunningApp&) = delete;
  ~RunningApp() { stop(); }

  // Ends the program and everything it started; waits for it.
  void stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ > 0 && !exited_) {
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      exited_ = true;
    }
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
      dir_.clear();
    }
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
  pid_t pid() const { return pid_; }
  bool alive() {
    int status = 0;
    if (exited_) return false;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      ended_ = WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                 : std::string("signal ") + strsignal(WTERMSIG(status));
    }
    return !exited_;
  }
  std::string stderr_text() const {
    std::ifstream f(dir_ + "/stderr.txt");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  const std::string& dir() const { return dir_; }
  // How the process ended, once alive() has seen it end ("exit code 1", "signal Killed").
  const std::string& ended() const { return ended_; }

  // One request on the control channel; {"ok":false,...} when it cannot be reached. A connection
  // that broke (the program started itself again) is made anew by the next call.
  json call(const json& request) {
    if (fd_ < 0 && !connect_control()) return {{"ok", false}, {"error", "no control channel"}};
    std::string line = request.dump() + "\n";
    if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
      drop_connection();
      return {{"ok", false}, {"error", "write failed"}};
    }
    std::string answer;
    char c;
    bool whole = false;
    while (::read(fd_, &c, 1) == 1 && !(whole = c == '\n')) answer += c;
    if (!whole) drop_connection();
    json r = json::parse(answer, nullptr, false);
    if (r.is_discarded()) return {{"ok", false}, {"error", "no answer"}};
    return r;
  }

  // Runs an async function body in a window's page.
  json eval(const std::string& label, const std::string& body) {
    return call({{"op", "eval"}, {"label", label}, {"script", body}});
  }
  // Polls a page expression until it is true.
  bool wait_true(const std::string& label, const std::string& body, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end && alive()) {
      json r = eval(label, body);
      if (r.value("ok", false) && r.value("value", json()) == json(true)) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  // Loads a window's page again, after `before` (a script, say one that stores a log-in token),
  // and waits until the new document has loaded.
  bool load_again(const std::string& label, const std::string& before = "",
                  std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    json asked = eval(label, before + "\nwindow.__beforeReload = true; setTimeout(() => location.reload(), 0); return true;");
    if (!asked.value("ok", false)) {
      std::fprintf(stderr, "loading %s again failed: %s\n", label.c_str(), asked.dump().c_str());
      return false;
    }
    return wait_true(label, "return window.__beforeReload === undefined && document.readyState === 'complete'", timeout);
  }
  // Waits until both pages have their bridge.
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
    for (const auto& x : call({{"op", "windows"}}).value("windows", json::array()))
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
    auto end = std::chrono::steady_clock::now() + 20s;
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

  void drop_connection() {
    ::close(fd_);
    fd_ = -1;
  }

  std::string dir_, sock_;
  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
  std::string ended_;
};

}  // namespace purrbox::testing
