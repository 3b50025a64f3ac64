// CPU time of the idle cat on a desktop without a compositor (the window shaped to its pixels)
// against the same cat with a compositor, and against the bare window of bench/cpu without one
// (which shows the black square), on an X display of the benchmark's own (Xvfb + openbox, and
// xcompmgr for the composited line), in alternating rounds (SHAPE_BENCH_ROUNDS, default 3). Each
// line gives the program's tree, and beside it the X server, window manager and compositor. The
// shape's own cost per frame is read from the program (test control channel). `ratio` is the
// median of the rounds' shaped / composited (the program's tree). SHAPE_BENCH_SECONDS sets each
// span (default 30).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/bench_support.h"
#include "src/tests/private_display.h"

using namespace purrbox::bench;
using purrbox::testing::PrivateDisplay;

namespace {

constexpr auto kSettle = 3s;

struct Reading {
  double tree = 0;    // the program's (or the bare window's) process tree, % of one core
  double server = 0;  // Xvfb, openbox and xcompmgr
  double frames = 0, usPerFrame = 0, updates = 0;
};

double ticks_of(pid_t root) {
  double t = 0;
  for (const auto& [pid, p] : tree_times(root)) t += static_cast<double>(p.ticks);
  return t;
}

// The tree of `root` and the display's own processes over the span.
Reading measure(pid_t root, PrivateDisplay& screen, std::chrono::milliseconds span) {
  const double hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
  double tree0 = ticks_of(root), server0 = 0;
  for (pid_t p : screen.processes()) server0 += ticks_of(p);
  auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(span);
  double tree1 = ticks_of(root), server1 = 0;
  for (pid_t p : screen.processes()) server1 += ticks_of(p);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return {100 * (tree1 - tree0) / hz / secs, 100 * (server1 - server0) / hz / secs};
}

bool wait_cat(Program& app) {
  auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end && app.alive()) {
    json r = app.eval("main", "const i = document.querySelector('img.pet-cat'); return !!i && i.complete && i.naturalWidth > 0;");
    if (r.value("ok", false) && r.value("value", false)) return true;
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

void print(const char* name, const Reading& r) {
  std::printf("%-22s %6.2f %% of one core  (X server, window manager, compositor %.2f)", name, r.tree, r.server);
  if (r.frames > 0)
    std::printf("  %.1f frames/s, shape %.0f us per frame, %.1f shapes sent/s", r.frames, r.usPerFrame, r.updates);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main() {
  int seconds = 30, rounds = 3;
  if (const char* s = std::getenv("SHAPE_BENCH_SECONDS"); s && std::atoi(s) > 0) seconds = std::atoi(s);
  if (const char* s = std::getenv("SHAPE_BENCH_ROUNDS"); s && std::atoi(s) > 0) rounds = std::atoi(s);
  const std::chrono::milliseconds span(seconds * 1000);
  if (std::string tool = PrivateDisplay::missing_tool(); !tool.empty()) {
    std::fprintf(stderr, "needs %s\n", tool.c_str());
    return 2;
  }
  PrivateDisplay screen;
  if (!screen.ok()) {
    std::fprintf(stderr, "could not start Xvfb + openbox\n");
    return 2;
  }
  const std::map<std::string, std::string> env{{"DISPLAY", screen.name()}, {"NO_AT_BRIDGE", "1"}};
  std::printf("display %s of its own, %d s per measurement from %d s after the cat is drawn, %d rounds\n",
              screen.name().c_str(), seconds, static_cast<int>(kSettle.count()), rounds);

  auto program = [&](bool composited, Reading& out) {
    if (composited ? !screen.start_compositor() : !screen.stop_compositor()) {
      std::fprintf(stderr, "the compositor did not %s\n", composited ? "start" : "stop");
      return false;
    }
    Program app(PURRBOX_EXE, {}, env);
    if (!wait_cat(app)) {
      std::fprintf(stderr, "the cat was not drawn\n%s\n", app.stderr_text().c_str());
      return false;
    }
    std::this_thread::sleep_for(kSettle);
    json before = app.call({{"op", "shape"}, {"label", "main"}}).value("shape", json::object());
    out = measure(app.pid(), screen, span);
    json after = app.call({{"op", "shape"}, {"label", "main"}}).value("shape", json::object());
    if (after.value("shaped", false) == composited) {
      std::fprintf(stderr, "the window is %sshaped\n", composited ? "" : "not ");
      return false;
    }
    const double frames = after.value("frames", 0.0) - before.value("frames", 0.0);
    if (frames > 0) {
      out.frames = frames / seconds;
      out.usPerFrame = (after.value("busyUs", 0.0) - before.value("busyUs", 0.0)) / frames;
      out.updates = (after.value("updates", 0.0) - before.value("updates", 0.0)) / seconds;
    }
    return true;
  };

  std::vector<double> ratios;
  for (int round = 1; round <= rounds; ++round) {
    Reading composited, shaped, bare;
    if (!program(true, composited)) return 1;
    print("composited cat", composited);
    if (!program(false, shaped)) return 1;
    print("shaped cat", shaped);
    {
      Program window(BARE_WINDOW_EXE, {CAT_GIF}, env, false);
      std::this_thread::sleep_for(kSettle + 1s);
      if (!window.alive()) {
        std::fprintf(stderr, "the bare window ended\n%s\n", window.stderr_text().c_str());
        return 1;
      }
      bare = measure(window.pid(), screen, span);
      print("bare window (square)", bare);
    }
    const double r = composited.tree > 0 ? shaped.tree / composited.tree : 0;
    std::printf("round %d: shaped / composited %.2f, shaped / bare window %.2f\n", round, r,
                bare.tree > 0 ? shaped.tree / bare.tree : 0.0);
    ratios.push_back(r);
  }
  std::printf("ratio: %.2f\n", median(ratios));
  return 0;
}
