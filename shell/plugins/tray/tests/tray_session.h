// A private session bus and our StatusNotifier watcher (sni_watcher.py), for the tray tests and
// the tray benchmark. SNI_WATCHER is the watcher script's path.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

namespace purrbox::shell::tray::testing {

using nlohmann::json;

// A private session bus, so the watcher and the shell meet nobody else.
class PrivateBus {
 public:
  PrivateBus() {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // gone with the test, even when it crashes
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
    ::close(out[0]);
  }
  ~PrivateBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

// shell/plugins/tray/tests/sni_watcher.py, talked to through its stdin and stdout.
class Watcher {
 public:
  explicit Watcher(const std::string& bus) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
      // The system interpreter: python3-gi is installed for it.
      ::execl("/usr/bin/python3", "python3", SNI_WATCHER, nullptr);
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = ::fdopen(out[0], "r");
    ready_ = next_line().rfind("ready", 0) == 0;
  }
  ~Watcher() {
    if (to_ >= 0) ::close(to_);
    if (from_) std::fclose(from_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }
  // Waits for the next line that starts with `word` (skipping event lines).
  std::string ask(const std::string& request, const std::string& word) {
    std::string line = request + "\n";
    if (::write(to_, line.data(), line.size()) < 0) return "";
    for (int i = 0; i < 20; ++i) {
      std::string got = next_line();
      if (got.rfind(word, 0) == 0 || got.rfind("error", 0) == 0) return got;
    }
    return "";
  }
  // "layout <item>" or "props <item>": the JSON after the answer's first word.
  // Asked again a few times while the answer is an error (the item may not be readable yet).
  json ask_json(const std::string& request) {
    std::string word = request.substr(0, request.find(' '));
    for (int attempt = 0; attempt < 10; ++attempt) {
      std::string got = ask(request, word + " ");
      if (got.rfind(word + " ", 0) == 0) return json::parse(got.substr(word.size() + 1), nullptr, false);
      ::usleep(250 * 1000);
    }
    return json();
  }

 private:
  std::string next_line() {
    char buf[65536];
    if (!from_ || !std::fgets(buf, sizeof buf, from_)) return "";
    std::string s(buf);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  pid_t pid_ = -1;
  int to_ = -1;
  FILE* from_ = nullptr;
  bool ready_ = false;
};

}  // namespace purrbox::shell::tray::testing
