// CPU time of the idle cat on a desktop without a compositor (the window shaped to its pixels)
// against the same cat with a compositor, and against the bare window of bench/cpu without one
// (which shows the black square), on an X display of the benchmark's own (Xvfb + openbox, and
// xcompmgr for the composited line), in alternating rounds (SHAPE_BENCH_ROUNDS, default 3). Each
// line gives the program's tree, and beside it the X server, window manager and compositor. The
// shape's own cost per frame is read from the program (test control channel). `ratio` is the
// median of the rounds' shaped / composited (the program's tree). SHAPE_BENCH_SECONDS sets each
// span (default 30). Last, for information, the shaped cat under a page that flips a dense shape on
// every frame (16,000 runs, then 3,200 rectangles): the X server's CPU and how soon a script in
// the page answers.
#include <algorithm>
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
  double frames = 0, usPerFrame = 0, updates = 0, syncUsPerFrame = 0;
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
    std::printf("  %.1f frames/s, shape %.0f us per frame (%.0f of them waiting for the X server), %.1f shapes sent/s",
                r.frames, r.usPerFrame, r.syncUsPerFrame, r.updates);
  std::printf("\n");
  std::fflush(stdout);
}

// Covers the cat page with a canvas that flips between the two frames `frame` draws.
const char* kFlip = R"JS(
  const c = document.createElement('canvas');
  c.width = innerWidth * devicePixelRatio;
  c.height = innerHeight * devicePixelRatio;
  c.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:100;pointer-events:none';
  document.body.appendChild(c);
  const g = c.getContext('2d');
  const frames = [0, 1].map((n) => { const i = g.createImageData(c.width, c.height); FRAME(i.data, c.width, c.height, n); return i; });
  let k = 0;
  const next = () => { k += 1; g.putImageData(frames[k % 2], 0, 0); requestAnimationFrame(next); };
  requestAnimationFrame(next);
  return true;)JS";

const char* kDense = R"JS(((data, w, h, n) => {
  for (let y = 0; y < h; y += 1) for (let x = ((y + n) % 2) * 3; x < w; x += 6)
    for (let i = x; i < Math.min(w, x + 3); i += 1) data.set([240, 144, 48, 255], (y * w + i) * 4); }))JS";
const char* kComplex = R"JS(((data, w, h, n) => {
  for (let y = 0; y < h; y += 4) for (let x = n * 4; x < w; x += 8)
    for (let i = x; i < Math.min(w, x + 2); i += 1) data.set([240, 144, 48, 255], (y * w + i) * 4); }))JS";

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
      out.syncUsPerFrame = (after.value("syncUs", 0.0) - before.value("syncUs", 0.0)) / frames;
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

  // A hostile page: the X server's share and a script's answer while it flips its shape.
  if (!screen.stop_compositor()) return 1;
  for (const auto& [name, frame] : {std::pair{"flipping 16,000 runs", kDense}, std::pair{"flipping 3,200 rects", kComplex}}) {
    Program app(PURRBOX_EXE, {}, env);
    if (!wait_cat(app)) return 1;
    std::string script = kFlip;
    script.replace(script.find("FRAME"), 5, frame);
    if (!app.eval("main", script).value("ok", false)) {
      std::fprintf(stderr, "the page was not covered\n");
      return 1;
    }
    std::this_thread::sleep_for(kSettle);
    const double hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
    double server0 = 0, server1 = 0;
    for (pid_t p : screen.processes()) server0 += ticks_of(p);
    const double tree0 = ticks_of(app.pid());
    json before = app.call({{"op", "shape"}, {"label", "main"}}).value("shape", json::object());
    std::vector<double> answers;
    const auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t0 < span) {
      const auto a = std::chrono::steady_clock::now();
      app.eval("main", "return 1;");
      answers.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
      std::this_thread::sleep_for(300ms);
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (pid_t p : screen.processes()) server1 += ticks_of(p);
    json after = app.call({{"op", "shape"}, {"label", "main"}}).value("shape", json::object());
    const double frames = after.value("frames", 0.0) - before.value("frames", 0.0);
    std::sort(answers.begin(), answers.end());
    std::printf("%-22s %6.2f %% of one core  (X server, window manager %.2f)  %.1f frames/s, %.1f shapes sent/s, "
                "a script answers in %.0f ms (median; slowest %.0f)\n",
                name, 100 * (ticks_of(app.pid()) - tree0) / hz / secs, 100 * (server1 - server0) / hz / secs,
                frames / secs, (after.value("updates", 0.0) - before.value("updates", 0.0)) / secs, median(answers),
                answers.empty() ? 0.0 : answers.back());
    std::fflush(stdout);
  }
  std::printf("ratio: %.2f\n", median(ratios));
  return 0;
}
