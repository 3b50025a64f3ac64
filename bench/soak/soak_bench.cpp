// The program's anonymous memory over a long use: a fixed random workload (seed SOAK_SEED, default
// 51) of the actions a user takes, one about every SOAK_PACE_MS (default 500): clicks on the cat,
// drags, the cat menu, settings from the tray, and the settings window shown, 2 to 4 of its
// sections clicked and closed again; logged in to the fake back end's demo world. SOAK_ACTIONS
// (default 3000) actions; SOAK_WINDOWS=cat or settings keeps only that window's actions, SOAK_CAT
// (a list of click, drag, menu, tray) only those of the cat's, SOAK_SECTIONS (sidebar places 0 to
// 6) only those sections' clicks; SOAK_HIDDEN_MS keeps the settings window hidden that long after
// each visit, SOAK_KEEP_SHOWN=1 never closes it, SOAK_RELOAD=1 loads its page anew after each
// visit. Every
// SOAK_SAMPLE (default 100) actions it reads each process's anonymous memory (smaps_rollup) and
// the web process's by kind (its C heap, other anonymous mappings, libraries' written pages;
// SOAK_SCRIPT_HEAP=1 adds the script engine's heap after its last full collection).
// Prints the growth per 1,000 actions after the first 1,000 (least squares over the samples from
// 1,000 on) per process and, last, `ratio` = the tree's growth / 2 MiB (target <= 1.0).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "src/tests/fake_backend.h"

using namespace purrbox::bench;

namespace {

int sh(const std::string& c) { return std::system(c.c_str()); }

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::max(1, std::atoi(v)) : fallback;
}

std::string env_str(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

// The web process's anonymous memory by kind, MiB: the C heap ([heap]), the other anonymous
// mappings (the script engine's heaps, malloc's other arenas, decoded pictures, painted tiles) and
// the pages written in its libraries' mappings.
struct Kinds {
  double heap = 0, mappings = 0, libraries = 0;
};

Kinds web_kinds(pid_t pid) {
  Kinds k;
  std::ifstream f("/proc/" + std::to_string(pid) + "/smaps");
  std::string line, name;
  while (std::getline(f, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17 &&
        line.find(' ') != std::string::npos && !line.starts_with("Anon")) {
      // "start-end perms offset dev inode   name"
      std::istringstream in(line);
      std::string range, perms, offset, dev, inode;
      in >> range >> perms >> offset >> dev >> inode;
      std::getline(in, name);
      name.erase(0, name.find_first_not_of(' '));
      continue;
    }
    if (!line.starts_with("Anonymous:")) continue;
    const double mib = std::stod(line.substr(10)) / 1024.0;
    if (name == "[heap]") k.heap += mib;
    else if (name.empty() || name.starts_with("[")) k.mappings += mib;
    else k.libraries += mib;
  }
  return k;
}

// The script heaps after their last collection, MiB: JSC_logGC's figure at each collection's end
// ("[GC<heap>: ... => 6793kb, p=... END]") in the program's stderr, read on from where the last
// call ended, summed over the heaps (the pages' one and the engine's own small ones); -1 before
// any was logged.
double script_heap(const std::string& path) {
  static const std::regex end(R"(GC<(0x[0-9a-f]+)>.*=> ([0-9.]+)kb, p=)");
  static std::streamoff offset = 0;
  static std::map<std::string, double> heaps;
  std::ifstream f(path);
  f.seekg(offset);
  std::string line;
  while (std::getline(f, line)) {
    std::smatch m;
    if (line.find("kb, p=") != std::string::npos && std::regex_search(line, m, end)) heaps[m[1]] = std::stod(m[2]) / 1024.0;
    if (f.good()) offset = f.tellg();
  }
  if (heaps.empty()) return -1;
  double sum = 0;
  for (const auto& [heap, mib] : heaps) sum += mib;
  return sum;
}

struct Sample {
  int actions = 0;
  std::map<std::string, double> anon;  // by process name, and "tree"
  Kinds web;
  double script = -1;
  int catNodes = 0, settingsNodes = 0;  // elements in each page
};

// Least-squares slope of y over x, per 1,000 x.
double slope(const std::vector<std::pair<double, double>>& pts) {
  if (pts.size() < 2) return 0;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (auto [x, y] : pts) sx += x, sy += y, sxx += x * x, sxy += x * y;
  const double n = static_cast<double>(pts.size());
  const double d = n * sxx - sx * sx;
  return d == 0 ? 0 : 1000.0 * (n * sxy - sx * sy) / d;
}

class Soak {
 public:
  Soak(Program& app, std::mt19937& rng, int pace_ms, std::string kinds)
      : app_(app), rng_(rng), pace_(pace_ms), kinds_(std::move(kinds)) {}

  int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(pace_)); }

  // The cat window's middle on the screen, and the window.
  json cat() { return app_.window("main"); }

  // One of the cat window's actions: a click (greet), a drag, the cat menu (an action chosen or
  // the menu dismissed), or a setting from the tray.
  void cat_action() {
    json w = cat();
    const int x = w.value("x", 0) + w.value("width", 0) / 2, y = w.value("y", 0) + w.value("height", 0) / 2;
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    // A kind left out of SOAK_CAT (a list of click, drag, menu, tray) makes a turn without input.
    const int r = roll(100);
    const char* kind = r < 45 ? "click" : r < 60 ? "drag" : r < 85 ? "menu" : "tray";
    if (kinds_ != "all" && ("," + kinds_ + ",").find(std::string(",") + kind + ",") == std::string::npos) return;
    if (r < 45) {
      sh("xdotool mousemove " + at + " click 1");
    } else if (r < 60) {
      // Towards the middle of the screen, so the cat never leaves it.
      const int dx = (x < 640 ? 1 : -1) * (20 + roll(60)), dy = (y < 400 ? 1 : -1) * (10 + roll(40));
      sh("xdotool mousemove " + at + " mousedown 1 mousemove_relative -- " + std::to_string(dx / 2) + " " +
         std::to_string(dy / 2) + " sleep 0.05 mousemove_relative -- " + std::to_string(dx - dx / 2) + " " +
         std::to_string(dy - dy / 2) + " sleep 0.05 mouseup 1");
    } else if (r < 85) {
      sh("xdotool mousemove " + at + " click 3");
      static const char* items[] = {"pet", "feed", "cute", nullptr};
      menu(items[roll(4)]);
    } else {
      static const char* items[] = {"always-on-top", "scale-75", "scale-100", "scale-125",
                                    "opacity-75", "opacity-100", "always-on-top"};
      app_.call({{"op", "tray_activate"}, {"item", items[roll(7)]}});
    }
  }

  // The settings window shown from the tray, 2 to 4 of its sections clicked, closed: as many
  // actions as steps.
  int settings_visit() {
    app_.call({{"op", "tray_activate"}, {"item", "preferences"}});
    app_.wait_window("preference", [](const json& w) { return w.value("mapped", false); }, 10s);
    pause();
    const int n = 2 + roll(3);
    for (int i = 0; i < n; ++i) {
      int section = roll(7);
      // SOAK_SECTIONS (a list of sidebar places, 0 to 6) keeps the visits to those sections.
      if (const char* only = std::getenv("SOAK_SECTIONS"); only && !std::strchr(only, '0' + section)) section = -1;
      if (section >= 0)
        app_.eval("preference", "const b = document.querySelectorAll('[data-testid=\"preference-sidebar\"] nav button')[" +
                                    std::to_string(section) + "]; if (b) b.click(); return !!b;");
      pause();
    }
    if (std::getenv("SOAK_KEEP_SHOWN")) return n + 2;
    app_.call({{"op", "close"}, {"label", "preference"}});
    app_.wait_window("preference", [](const json& w) { return !w.value("mapped", true); }, 10s);
    if (std::getenv("SOAK_RELOAD")) app_.load_again("preference", "", 30s);
    return n + 2;
  }

 private:
  bool menu(const char* item) {
    auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end) {
      if (!app_.call({{"op", "menu_popups"}}).value("popups", json::array()).empty()) {
        app_.call(item ? json{{"op", "menu_choose"}, {"item", item}} : json{{"op", "menu_choose"}, {"item", nullptr}});
        return true;
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  Program& app_;
  std::mt19937& rng_;
  int pace_;
  std::string kinds_;
};

// The web process of the tree (the largest one, should there be more).
pid_t web_pid(pid_t root) {
  pid_t best = 0;
  for (const auto& [pid, t] : tree_times(root))
    if (t.name.starts_with("WebKitWebProces")) best = best ? std::min(best, pid) : pid;
  return best;
}

Sample sample(Program& app, int actions, bool script) {
  // A moment without input, so the reading is not of the last action's passing garbage.
  std::this_thread::sleep_for(1s);
  Sample s;
  s.actions = actions;
  for (const auto& m : tree_memory(app.pid())) {
    s.anon[m.name] += m.anon;
    s.anon["tree"] += m.anon;
  }
  if (pid_t web = web_pid(app.pid())) s.web = web_kinds(web);
  if (script) s.script = script_heap(app.dir() + "/stderr.txt");
  const std::string count = "return document.getElementsByTagName('*').length;";
  s.catNodes = app.eval("main", count).value("value", 0);
  s.settingsNodes = app.eval("preference", count).value("value", 0);
  return s;
}

// Set by SIGINT or SIGTERM: the run stops at its next action, so the program and the back end it
// started are ended with it rather than left holding the port.
volatile sig_atomic_t stopping = 0;

}  // namespace

int main() {
  struct sigaction stop {};
  stop.sa_handler = [](int) { stopping = 1; };
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  if (!have_display()) {
    std::fprintf(stderr, "needs the test display (scripts/with-display.sh, as bench/soak/run.sh runs it)\n");
    return 2;
  }
  if (sh("command -v xdotool >/dev/null") != 0) {
    std::fprintf(stderr, "needs xdotool\n");
    return 2;
  }
  const int actions = env_int("SOAK_ACTIONS", 3000);
  const int pace = env_int("SOAK_PACE_MS", 500);
  const int every = env_int("SOAK_SAMPLE", 100);
  const unsigned seed = static_cast<unsigned>(env_int("SOAK_SEED", 51));
  const std::string windows = env_str("SOAK_WINDOWS", "all");
  const bool script = env_str("SOAK_SCRIPT_HEAP", "0") == "1";
  const std::string kinds = env_str("SOAK_CAT", "all");
  const int hidden = env_int("SOAK_HIDDEN_MS", 0);
  if (windows != "all" && windows != "cat" && windows != "settings") {
    std::fprintf(stderr, "SOAK_WINDOWS is all, cat or settings\n");
    return 2;
  }

  purrbox::testing::FakeBackend backend("demo");
  if (!backend.error().empty()) {
    std::fprintf(stderr, "%s\n", backend.error().c_str());
    return 2;
  }
  std::map<std::string, std::string> env;
  if (script) env["JSC_logGC"] = "1";
  Program app(PURRBOX_EXE, {}, env);
  if (!app.wait_pages(60s)) {
    std::fprintf(stderr, "the program did not start\n%s", app.stderr_text().c_str());
    return 1;
  }
  // Logged in as the demo world's user: its token in the settings window's storage, which both
  // pages share, and the pages loaded again.
  const std::string control = purrbox::testing::kAppServerOrigin + "/__control/login";
  json token = app.eval("preference", "const a = await fetch(" + json(control).dump() +
                                          ", {method: 'POST', headers: {'Content-Type': 'application/json'}, "
                                          "body: JSON.stringify({email: 'demo@purrbox.app'})}); "
                                          "return (await a.json()).access_token;");
  if (!token.value("value", json()).is_string()) {
    std::fprintf(stderr, "no log-in: %s\n", token.dump().c_str());
    return 1;
  }
  for (const char* label : {"preference", "main"})
    app.load_again(label, "localStorage.setItem('access_token', " + token["value"].dump() + ");");
  if (!app.wait_pages(60s) ||
      !app.wait_true("main", "const img = document.querySelector('img.pet-cat'); return !!img && img.complete && img.naturalWidth > 0", 60s)) {
    std::fprintf(stderr, "the cat was not drawn after the log-in\n%s\n", app.stderr_text().c_str());
    return 1;
  }
  std::this_thread::sleep_for(3s);

  std::printf("soak: %d actions (%s; the cat's: %s), seed %u, one every %d ms, a reading every %d\n", actions,
              windows.c_str(), kinds.c_str(), seed, pace, every);
  std::printf("%7s %8s", "actions", "min");
  std::vector<std::string> names;
  for (const auto& m : tree_memory(app.pid())) names.push_back(m.name);
  names.push_back("tree");
  for (const auto& n : names) std::printf(" %15s", n.c_str());
  std::printf("   web: %6s %6s %6s%s  (anonymous MiB)  elements: cat settings\n", "heap", "maps", "libs",
              script ? "  script" : "");
  std::fflush(stdout);

  std::mt19937 rng(seed);
  Soak soak(app, rng, pace, kinds);
  std::vector<Sample> samples;
  const auto t0 = std::chrono::steady_clock::now();
  auto print = [&](const Sample& s) {
    std::printf("%7d %8.1f", s.actions, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 60);
    for (const auto& n : names) std::printf(" %15.1f", s.anon.count(n) ? s.anon.at(n) : 0.0);
    std::printf("        %6.1f %6.1f %6.1f", s.web.heap, s.web.mappings, s.web.libraries);
    if (script) std::printf("  %6.1f", s.script);
    std::printf("  %17d %8d\n", s.catNodes, s.settingsNodes);
    std::fflush(stdout);
  };
  samples.push_back(sample(app, 0, script));
  print(samples.back());
  int done = 0, next = every;
  while (done < actions) {
    if (stopping) {
      std::fprintf(stderr, "stopped after %d actions\n", done);
      return 130;
    }
    if (!app.alive()) {
      std::fprintf(stderr, "the program ended (%s) after %d actions\n%s\n", app.ended().c_str(), done,
                   app.stderr_text().c_str());
      return 1;
    }
    const bool visit = windows == "settings" || (windows == "all" && soak.roll(100) < 12);
    if (visit) {
      done += soak.settings_visit();
      if (hidden > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hidden));
    } else {
      soak.cat_action();
      ++done;
    }
    soak.pause();
    if (done >= next) {
      samples.push_back(sample(app, done, script));
      print(samples.back());
      next += every;
    }
  }

  std::printf("growth per 1,000 actions after the first 1,000 (least squares over the readings from 1,000 on):\n");
  double tree = 0;
  for (const auto& n : names) {
    std::vector<std::pair<double, double>> pts;
    for (const auto& s : samples)
      if (s.actions >= 1000 && s.anon.count(n)) pts.emplace_back(s.actions, s.anon.at(n));
    const double g = slope(pts);
    if (n == "tree") tree = g;
    std::printf("  %-16s %+6.2f MiB\n", n.c_str(), g);
  }
  auto kind = [&](const char* label, auto get) {
    std::vector<std::pair<double, double>> pts;
    for (const auto& s : samples)
      if (s.actions >= 1000) pts.emplace_back(s.actions, get(s));
    std::printf("  web %-12s %+6.2f MiB\n", label, slope(pts));
  };
  kind("C heap", [](const Sample& s) { return s.web.heap; });
  kind("mappings", [](const Sample& s) { return s.web.mappings; });
  kind("libraries", [](const Sample& s) { return s.web.libraries; });
  if (script) kind("script heap", [](const Sample& s) { return s.script; });
  // The tree at the round counts, to see whether a rest levels off.
  for (int mark : {1000, 3000, 6000, 9000, 12000})
    for (const auto& s : samples)
      if (s.actions >= mark && s.actions < mark + every) {
        std::printf("tree after %d actions: %.1f MiB\n", s.actions, s.anon.at("tree"));
        break;
      }
  // What the engine's memory cache held at the end: the web process once idle (and what the idle
  // tree costs, the engine's periodic release included), then with the cache emptied.
  const CpuUse quiet = measure_tree(app.pid(), 45s);
  const Sample idle = sample(app, done, script);
  const bool cleared = app.call({{"op", "clear_memory_cache"}}).value("ok", false);
  std::this_thread::sleep_for(5s);
  const Sample emptied = sample(app, done, script);
  std::printf("the tree's CPU over the 45 s after the last action: %.2f %% of one core\n", quiet.total);
  if (cleared)
    std::printf("web process idle 45 s after the last action: %.1f MiB; its memory cache emptied: %.1f MiB (%+.1f)\n",
                idle.anon.at("WebKitWebProces"), emptied.anon.at("WebKitWebProces"),
                emptied.anon.at("WebKitWebProces") - idle.anon.at("WebKitWebProces"));
  if (samples.back().actions < 2000) std::printf("(fewer than 2,000 actions: the growth is read from too few readings)\n");
  std::printf("ratio: %.2f\n", std::max(0.0, tree) / 2.0);
  return 0;
}
