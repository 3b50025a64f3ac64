// Shared by the benchmarks that run a program under the test display: the program runner of the
// tests, and CPU time of a process tree from /proc.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "src/tests/program_runner.h"

namespace purrbox::bench {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::have_display;
// A child program with its own XDG folders and (optionally) the test control socket.
using Program = testing::RunningApp;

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

// Proportional set size of every process in the tree under a root, in MiB (shared pages counted
// once across the tree, so the sum is the tree's honest total).
inline double tree_pss_mib(pid_t root) {
  double kib = 0;
  for (const auto& [pid, t] : tree_times(root)) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(f, line)) {
      if (line.starts_with("Pss:")) {
        kib += std::stod(line.substr(4));
        break;
      }
    }
  }
  return kib / 1024.0;
}

// Memory of one process (smaps_rollup), in MiB: its proportional share, its anonymous pages
// (script heaps, malloc, decoded pictures and fonts, painted buffers) and its private pages.
struct ProcessMemory {
  std::string name;
  double pss = 0, anon = 0, priv = 0;
};

// The tree's processes under a root, the program first, then its children by name.
inline std::vector<ProcessMemory> tree_memory(pid_t root) {
  std::vector<ProcessMemory> out;
  for (const auto& [pid, t] : tree_times(root)) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/smaps_rollup");
    ProcessMemory m{t.name};
    std::string line;
    auto mib = [&](size_t at) { return std::stod(line.substr(at)) / 1024.0; };
    while (std::getline(f, line)) {
      if (line.starts_with("Pss:")) m.pss = mib(4);
      else if (line.starts_with("Anonymous:")) m.anon = mib(10);
      else if (line.starts_with("Private_Clean:") || line.starts_with("Private_Dirty:")) m.priv += mib(14);
    }
    if (pid == root) out.insert(out.begin(), m);
    else out.push_back(m);
  }
  std::sort(out.begin() + (out.empty() ? 0 : 1), out.end(),
            [](const ProcessMemory& a, const ProcessMemory& b) { return a.name < b.name; });
  return out;
}

inline ProcessMemory tree_total(const std::vector<ProcessMemory>& tree) {
  ProcessMemory sum{"tree"};
  for (const auto& p : tree) {
    sum.pss += p.pss;
    sum.anon += p.anon;
    sum.priv += p.priv;
  }
  return sum;
}

// The tree's memory once its PSS has settled: two readings `gap` apart within 1 MiB, or the last
// of `tries`.
inline ProcessMemory settled_memory(pid_t root, std::chrono::milliseconds gap, int tries) {
  ProcessMemory last = tree_total(tree_memory(root));
  for (int i = 0; i < tries; ++i) {
    std::this_thread::sleep_for(gap);
    ProcessMemory now = tree_total(tree_memory(root));
    if (std::abs(now.pss - last.pss) < 1) return now;
    last = now;
  }
  return last;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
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
