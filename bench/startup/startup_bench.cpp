// Fresh starts of the program and of the bare two-window program (bench_bare_two_windows, showing
// the walk animation the cat page falls back on; its second view related to the first, so one web
// process, as the program has; and, as a second line, with a web process per view), in
// alternating rounds, each with fresh XDG folders: the time from exec to the first cat frame, read
// from the X server (the cat window's own pixels: transparent corners, the cat drawn in the
// middle), and the memory of the process tree 15 s after the start (PSS, anonymous, and per
// process). Also counts starts whose cat window was ever drawn opaque before its first frame.
// STARTUP_BENCH_ROUNDS (default 15), STARTUP_BENCH_PSS_SECONDS (default 15) change them;
// STARTUP_BENCH_TWO_PROCESS=0 leaves the two-process line out. When the cat page's picture has a
// CSS filter, a last line starts the bare program with that filter on its picture (first frame
// only), to tell what the filter costs; `ratio` stays against the bare program without it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "bench/support/bench_support.h"
#include "src/tests/x_frames.h"

using namespace purrbox::bench;
using purrbox::testing::Frame;
using purrbox::testing::XFrames;

namespace {

struct Start {
  double mapMs = 0, frameMs = 0;
  std::vector<ProcessMemory> memory;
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
  s.memory = tree_memory(app.pid());
  return s;
}

// The CSS filter of the cat page's picture, read from a start of the program.
std::string picture_filter() {
  Program app(PURRBOX_EXE);
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end && app.alive()) {
    json r = app.eval("main", "const img = document.querySelector('img.pet-cat'); return img && getComputedStyle(img).filter;");
    if (r.value("ok", false) && r["value"].is_string()) return r["value"].get<std::string>();
    std::this_thread::sleep_for(200ms);
  }
  return "none";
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
    const char* name = "";
    std::string exe;
    std::vector<std::string> args;
    std::vector<double> frame, map, pss, anon;
    std::vector<std::vector<ProcessMemory>> trees;
    int opaque = 0;
    bool frameOnly = false;
  };
  auto side = [](const char* name, std::string exe, std::vector<std::string> args) {
    Side s;
    s.name = name;
    s.exe = std::move(exe);
    s.args = std::move(args);
    return s;
  };
  std::vector<Side> sides{side("purrbox", PURRBOX_EXE, {}), side("bare", BARE_EXE, {CAT_GIF})};
  if (const char* s = std::getenv("STARTUP_BENCH_TWO_PROCESS"); !s || std::strcmp(s, "0") != 0)
    sides.push_back(side("bare-2wp", BARE_EXE, {"--separate", CAT_GIF}));
  const std::string filter = picture_filter();
  if (filter != "none" && filter.find_first_of("\"<>") == std::string::npos) {
    sides.push_back(side("bare+filter", BARE_EXE, {"--filter", filter, CAT_GIF}));
    sides.back().frameOnly = true;
  }
  std::printf("%d rounds; first cat frame from exec (X server pixels), memory of the tree at %d s\n"
              "bare: the same two windows, one web process; bare-2wp: a web process per view\n",
              rounds, pssSeconds);
  if (sides.back().frameOnly)
    std::printf("bare+filter: the bare program with the cat picture's CSS filter (%s), first frame only\n", filter.c_str());
  // One unmeasured start of each warms the file cache.
  for (Side& side : sides) start_once(side.exe, side.args, 1s);
  for (int round = 1; round <= rounds; ++round) {
    for (Side& side : sides) {
      auto s = start_once(side.exe, side.args, side.frameOnly ? 1s : pssAt);
      if (!s) return 1;
      if (side.frameOnly) {
        side.frame.push_back(s->frameMs);
        std::printf("round %2d %-8s first cat frame %6.0f ms\n", round, side.name, s->frameMs);
        continue;
      }
      const ProcessMemory total = tree_total(s->memory);
      side.frame.push_back(s->frameMs);
      side.map.push_back(s->mapMs);
      side.pss.push_back(total.pss);
      side.anon.push_back(total.anon);
      side.trees.push_back(s->memory);
      side.opaque += s->opaque;
      std::printf("round %2d %-8s map %6.0f ms  first cat frame %6.0f ms  PSS %6.1f MiB  anon %6.1f MiB%s\n", round,
                  side.name, s->mapMs, s->frameMs, total.pss, total.anon, s->opaque ? "  (drawn opaque before it)" : "");
      std::fflush(stdout);
    }
  }
  for (const Side& side : sides) {
    if (side.frameOnly) {
      std::printf("%-8s median: first cat frame %.0f ms\n", side.name, median(side.frame));
      continue;
    }
    std::printf("%-8s median: map %.0f ms, first cat frame %.0f ms, PSS %.1f MiB, anon %.1f MiB; opaque before the first "
                "frame: %d of %d\n",
                side.name, median(side.map), median(side.frame), median(side.pss), median(side.anon), side.opaque, rounds);
    // Per process, by its place in the tree (the program first, then its children by name).
    for (size_t i = 0; i < side.trees.front().size(); ++i) {
      std::vector<double> pss, priv, anon;
      for (const auto& tree : side.trees) {
        if (i >= tree.size()) continue;
        pss.push_back(tree[i].pss);
        priv.push_back(tree[i].priv);
        anon.push_back(tree[i].anon);
      }
      std::printf("           %-16s PSS %6.1f  private %6.1f  anon %6.1f MiB\n", side.trees.front()[i].name.c_str(),
                  median(pss), median(priv), median(anon));
    }
  }
  if (sides.size() > 2 && !sides[2].frameOnly)
    std::printf("PSS ratio against a web process per view: %.2f\n", median(sides[0].pss) / median(sides[2].pss));
  if (sides.back().frameOnly)
    std::printf("first cat frame against the bare program with the picture's filter: %.2f\n",
                median(sides[0].frame) / median(sides.back().frame));
  std::printf("anon ratio: %.2f\n", median(sides[0].anon) / median(sides[1].anon));
  std::printf("PSS ratio: %.2f (target <= 1.15)\n", median(sides[0].pss) / median(sides[1].pss));
  std::printf("ratio: %.2f\n", median(sides[0].frame) / median(sides[1].frame));
  return 0;
}
