// Shared by the benchmarks that run a program under the test display: start it with fresh XDG
// folders and the test control channel, talk to that channel, and read CPU time of a process tree
// from /proc.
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
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace purrbox::bench {

using nlohmann::json;
using namespace std::chrono_literals;

inline bool have_display() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// A child program with its own XDG folders, standard error in a file and (optionally) the test
// control socket. Killed with its process group when dropped.
class Program {
 public:
  Program(const std::string& exe, const std::vector<std::string>& args = {}, bool control = true) {
    char tmpl[] = "/tmp/purrbox-bench-XXXXXX";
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
      int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(fd, 2);
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(exe.c_str(), argv.data());
      ::_exit(127);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() { stop(); }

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

  pid_t pid() const { return pid_; }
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

  // One request on the control channel; {"ok":false,...} when it cannot be reached.
  json call(const json& request) {
    if (fd_ < 0 && !connect_control()) return {{"ok", false}, {"error", "no control channel"}};
    std::string line = request.dump() + "\n";
    if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      return {{"ok", false}, {"error", "write failed"}};
    std::string answer;
    char c;
    while (::read(fd_, &c, 1) == 1 && c != '\n') answer += c;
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
  json window(const std::string& label) {
    for (const auto& x : call({{"op", "windows"}}).value("windows", json::array()))
      if (x.value("label", "") == label) return x;
    return json();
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

  std::string dir_, sock_;
  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
};

// CPU time (utime + stime, clock ticks) of every process in the tree under a root, by pid.
struct ProcessTime {
  std::string name;
  unsigned long long ticks = 0;
};

inline std::map<pid_t, ProcessTime> tree_times(pid_t root) {
  struct Entry {
    pid_t ppid;
    ProcessTime t;
  };
  std::map<pid_t, Entry> all;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string n = e.path().filename().string();
    if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream f(e.path() / "stat");
    std::string line;
    if (!std::getline(f, line)) continue;
    // pid (comm) state ppid ... ; comm may hold spaces and parentheses: cut at the last ')'.
    auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::vector<std::string> fields;
    std::string field;
    while (rest >> field) fields.push_back(field);
    // fields[0] is the state (field 3): ppid is field 4, utime 14, stime 15.
    if (fields.size() < 13) continue;
    Entry en;
    en.ppid = static_cast<pid_t>(std::stol(fields[1]));
    en.t.name = line.substr(open + 1, close - open - 1);
    en.t.ticks = std::stoull(fields[11]) + std::stoull(fields[12]);
    all[static_cast<pid_t>(std::stol(n))] = en;
  }
  std::map<pid_t, ProcessTime> out;
  std::vector<pid_t> todo{root};
  while (!todo.empty()) {
    pid_t p = todo.back();
    todo.pop_back();
    auto it = all.find(p);
    if (it == all.end()) continue;
    out[p] = it->second.t;
    for (const auto& [pid, en] : all)
      if (en.ppid == p) todo.push_back(pid);
  }
  return out;
}

// CPU use of a process tree over a span, as percent of one core, in total and per process.
struct CpuUse {
  double total = 0;
  std::vector<std::pair<std::string, double>> processes;
};

inline CpuUse measure_tree(pid_t root, std::chrono::milliseconds span) {
  const double hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
  auto before = tree_times(root);
  auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(span);
  auto after = tree_times(root);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  CpuUse use;
  for (const auto& [pid, t] : after) {
    auto b = before.find(pid);
    unsigned long long start = b == before.end() ? 0 : b->second.ticks;
    double pct = 100.0 * static_cast<double>(t.ticks - start) / hz / secs;
    use.total += pct;
    use.processes.emplace_back(t.name + "[" + std::to_string(pid) + "]", pct);
  }
  return use;
}

}  // namespace purrbox::bench
