// Fresh starts of the program and of the bare two-window program (bench_bare_two_windows, showing
// the walk animation the cat page falls back on), in alternating rounds, each with fresh XDG
// folders: the time from exec to the first cat frame, read from the X server (the cat window's own
// pixels: transparent corners, the cat drawn in the middle), and the PSS of the process tree 15 s
// after the start. Also counts starts whose cat window was ever drawn opaque before its first
// frame. STARTUP_BENCH_ROUNDS (default 15) and STARTUP_BENCH_PSS_SECONDS (default 15) change them.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "bench/support/bench_support.h"
#include "src/tests/x_frames.h"

using namespace purrbox::bench;
using purrbox::testing::Frame;
using purrbox::testing::XFrames;

namespace {

struct Start {
  double mapMs = 0, frameMs = 0, pssMib = 0;
  bool opaque = false;
};

std::optional<Start> start_once(const std::string& exe, const std::vector<std::string>& args,
                                std::chrono::seconds pssAt) {
  XFrames x;
  if (!x) return std::nullopt;
  const auto t0 = std::chrono::steady_clock::now();
  Program app(exe, args, {}, false);
  auto ms = [&] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(); };
  Start s;
  ::Window w = 0;
  const auto end = t0 + 30s;
  while (std::chrono::steady_clock::now() < end && app.alive()) {
    if (!w) {
      w = x.find(app.pid(), 320, 320);
      if (!w) {
        std::this_thread::sleep_for(1ms);
        continue;
      }
    }
    Frame f = x.sample(w);
    if (f != Frame::Unmapped && s.mapMs == 0) s.mapMs = ms();
    if (f == Frame::Opaque) s.opaque = true;
    if (f == Frame::Cat) {
      s.frameMs = ms();
      break;
    }
    std::this_thread::sleep_for(1ms);
  }
  if (s.frameMs == 0) {
    std::fprintf(stderr, "%s: no cat frame within 30 s\n%s\n", exe.c_str(), app.stderr_text().c_str());
    return std::nullopt;
  }
  std::this_thread::sleep_until(t0 + pssAt);
  s.pssMib = tree_pss_mib(app.pid());
  return s;
}

}  // namespace

int main() {
  if (!have_display()) {
    std::fprintf(stderr, "no DISPLAY: run under scripts/with-display.sh\n");
    return 2;
  }
  int rounds = 15, pssSeconds = 15;
  if (const char* s = std::getenv("STARTUP_BENCH_ROUNDS"); s && std::atoi(s) > 0) rounds = std::atoi(s);
  if (const char* s = std::getenv("STARTUP_BENCH_PSS_SECONDS"); s && std::atoi(s) > 0) pssSeconds = std::atoi(s);
  const std::chrono::seconds pssAt(pssSeconds);

  struct Side {
    const char* name;
    std::string exe;
    std::vector<std::string> args;
    std::vector<double> frame, map, pss;
    int opaque = 0;
  };
  Side sides[2] = {{"purrbox", PURRBOX_EXE, {}, {}, {}, {}, 0}, {"bare", BARE_EXE, {CAT_GIF}, {}, {}, {}, 0}};
  std::printf("%d rounds; first cat frame from exec (X server pixels), PSS of the tree at %d s\n", rounds, pssSeconds);
  // One unmeasured start of each warms the file cache.
  for (Side& side : sides) start_once(side.exe, side.args, 1s);
  for (int round = 1; round <= rounds; ++round) {
    for (Side& side : sides) {
      auto s = start_once(side.exe, side.args, pssAt);
      if (!s) return 1;
      side.frame.push_back(s->frameMs);
      side.map.push_back(s->mapMs);
      side.pss.push_back(s->pssMib);
      side.opaque += s->opaque;
      std::printf("round %2d %-8s map %6.0f ms  first cat frame %6.0f ms  PSS %6.1f MiB%s\n", round, side.name, s->mapMs,
                  s->frameMs, s->pssMib, s->opaque ? "  (drawn opaque before it)" : "");
      std::fflush(stdout);
    }
  }
  for (const Side& side : sides)
    std::printf("%-8s median: map %.0f ms, first cat frame %.0f ms, PSS %.1f MiB; opaque before the first frame: %d of %d\n",
                side.name, median(side.map), median(side.frame), median(side.pss), side.opaque, rounds);
  std::printf("PSS ratio: %.2f\n", median(sides[0].pss) / median(sides[1].pss));
  std::printf("ratio: %.2f\n", median(sides[0].frame) / median(sides[1].frame));
  return 0;
}
