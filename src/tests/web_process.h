// The program's web process (one for both windows) as /proc shows it: its resident memory now
// and at its peak, its anonymous memory.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace purrbox::testing {

// Runs `read` on the /proc folder of each of the program's web processes.
template <class Read>
inline void for_each_web_process(pid_t app, Read read) {
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto close = line.rfind(')');
    if (close == std::string::npos || line.find("(WebKitWebProces") == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == app) read(e.path());
  }
}

// Anonymous memory of the program's web processes (MiB): where decoded pictures live, and not
// shifted by libraries that other processes share.
inline double web_process_anon_mib(pid_t app) {
  double kib = 0;
  for_each_web_process(app, [&](const std::filesystem::path& proc) {
    std::ifstream rollup(proc / "smaps_rollup");
    std::string line;
    while (std::getline(rollup, line))
      if (line.starts_with("Pss_Anon:")) kib += std::stod(line.substr(9));
  });
  return kib / 1024;
}

// The largest value of a `/proc/PID/status` field ("VmHWM", "VmRSS") over the program's web
// processes, in MiB.
inline double largest_web_process_status_mib(pid_t app, std::string_view field) {
  const std::string key = std::string(field) + ":";
  double largest = 0;
  for_each_web_process(app, [&](const std::filesystem::path& proc) {
    std::ifstream status(proc / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.starts_with(key)) largest = std::max(largest, std::stod(line.substr(key.size())) / 1024);
  });
  return largest;
}

// Peak resident memory of the program's web processes (MiB, the largest VmHWM): a picture that
// is decoded whole, however briefly, shows there.
inline double web_process_peak_mib(pid_t app) { return largest_web_process_status_mib(app, "VmHWM"); }

// Resident memory of the program's web process now (MiB, the largest VmRSS).
inline double web_process_rss_mib(pid_t app) { return largest_web_process_status_mib(app, "VmRSS"); }

// Starts the web processes' peak (VmHWM) afresh from their resident memory now.
inline void reset_web_process_peak(pid_t app) {
  for_each_web_process(app, [](const std::filesystem::path& proc) { std::ofstream(proc / "clear_refs") << "5"; });
}

}  // namespace purrbox::testing
