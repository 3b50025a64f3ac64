// PSS of the program's process tree under use: after a warm-up of 50 interactions, then after
// 1,000 more (MEMORY_BENCH_INTERACTIONS), mixed as a user would: left clicks on the cat (greet),
// right clicks with "摸摸" or "喂食" chosen or the menu dismissed, drags, a hide-on-hover spell, a
// language switch and another desktop cat (the settings broadcast as the preference window sends
// it). ratio = after / warm-up (target <= 1.05). The bare two-window program gets the same left
// and right clicks as the floor.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/bench_support.h"
#include "src/tests/x_frames.h"

using namespace purrbox::bench;
using purrbox::testing::XFrames;

namespace {

int sh(const std::string& c) { return std::system(c.c_str()); }

struct Spot {
  int x = 0, y = 0;
};

// The middle of the program's 320x320 window, from the X server.
Spot cat_spot(pid_t pid) {
  // Polls for up to 30 s, as the window may not be up yet when the program has only just started.
  XFrames x;
  auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end) {
    if (::Window w = x.find(pid, 320, 320)) {
      Display* d = XOpenDisplay(nullptr);
      int rx = 0, ry = 0;
      ::Window child;
      // 160,160 is half of 320, so this is the window's centre turned into root coordinates, which
      // xdotool's mousemove takes.
      XTranslateCoordinates(d, w, DefaultRootWindow(d), 160, 160, &rx, &ry, &child);
      XCloseDisplay(d);
      return {rx, ry};
    }
    std::this_thread::sleep_for(100ms);
  }
  // On time-out the spot is 0,0, and callers use it as it stands.
  return {};
}

std::string at(const Spot& s) { return std::to_string(s.x) + " " + std::to_string(s.y); }

// The patch is pasted into the script as source text, so it must be a JavaScript object literal
// with its own quotes, as in {language: 'en'}.
void settings(Program& app, const std::string& patch) {
  app.eval("preference", "await window.__PURRBOX_SHELL__.invoke('plugin:event|emit', {event: 'pet-settings-changed', payload: " +
                             patch + "}); return true;");
}

// xdotool returns without waiting for the menu, hence the polling. A null item dismisses the menu;
// false means none opened within 5 s.
bool menu(Program& app, const char* item) {
  auto end = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < end) {
    if (!app.call({{"op", "menu_popups"}}).value("popups", json::array()).empty()) {
      // The two cases are spelled out because a null char pointer cannot be turned into a JSON
      // string, while nullptr becomes JSON null.
      app.call(item ? json{{"op", "menu_choose"}, {"item", item}} : json{{"op", "menu_choose"}, {"item", nullptr}});
      return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// One interaction of the mix, by its number.
void interact(Program& app, int i) {
  // Looked up anew each time, since drags move the window.
  Spot s = cat_spot(app.pid());
  switch (i % 10) {
    case 0: case 2: case 4: case 6:
      sh("xdotool mousemove " + at(s) + " click 1");
      break;
    case 1: case 5:
      sh("xdotool mousemove " + at(s) + " click 3");
      // Of every 20 interactions, number 1 picks "pet" and 5, 11 and 15 pick "feed".
      menu(app, i % 20 == 1 ? "pet" : "feed");
      break;
    case 3:
      sh("xdotool mousemove " + at(s) + " click 3");
      menu(app, nullptr);
      break;
    case 7: {
      // Number 7 drags 40 px left and 17 drags 40 px right, so the moves cancel out and the cat
      // does not wander off.
      const int dx = i % 20 == 7 ? -40 : 40;
      // The "--" keeps a negative offset from being read as an option.
      sh("xdotool mousemove " + at(s) + " mousedown 1 mousemove_relative -- " + std::to_string(dx / 2) + " 0 sleep 0.05 "
         "mousemove_relative -- " + std::to_string(dx / 2) + " 0 sleep 0.05 mouseup 1");
      break;
    }
    case 8:
      // Only 8, 38 and 68 of each hundred change settings; 18, 28, 48 and the like are plain
      // clicks.
      if (i % 100 == 8) {
        settings(app, "{hideOnHover: true, hideOnHoverDelay: 0}");
        // The pointer rests on the cat, then leaves it before hiding is switched off again.
        sh("xdotool mousemove " + at(s) + " sleep 0.3 mousemove 5 5 sleep 0.2");
        settings(app, "{hideOnHover: false}");
      } else if (i % 100 == 38) {
        // The language alternates: 38 sets English, 138 Chinese, 238 English again.
        settings(app, i % 200 == 38 ? "{language: 'en'}" : "{language: 'zh'}");
      } else if (i % 100 == 68) {
        settings(app, i % 200 == 68 ? "{desktopCatId: '00000000-0000-0000-0000-000000000002'}"
                                    : "{desktopCatId: '00000000-0000-0000-0000-000000000001'}");
      } else {
        sh("xdotool mousemove " + at(s) + " click 1");
      }
      break;
    default:
      sh("xdotool mousemove " + at(s) + " click 1");
  }
  std::this_thread::sleep_for(150ms);
}


}  // namespace

int main() {
  if (!have_display()) {
    std::fprintf(stderr, "no DISPLAY: run under scripts/with-display.sh\n");
    return 2;
  }
  if (sh("command -v xdotool >/dev/null") != 0) {
    std::fprintf(stderr, "needs xdotool\n");
    return 2;
  }
  int count = 1000;
  // Text that is not a number, zero or a negative value leaves the default of 1000.
  if (const char* s = std::getenv("MEMORY_BENCH_INTERACTIONS"); s && std::atoi(s) > 0) count = std::atoi(s);

  // Declared outside the block so the figures outlive the bare program, whose object is destroyed
  // before the measured one starts. PSS splits shared pages between processes, so an overlap would
  // lower both readings.
  ProcessMemory bareWarm, bareAfter;
  {
    Program bare(BARE_EXE, {CAT_GIF}, {}, false);
    // One lookup is enough, as this mix has no drags.
    Spot s = cat_spot(bare.pid());
    std::this_thread::sleep_for(3s);
    auto clicks = [&](int n) {
      for (int i = 0; i < n; ++i) {
        if (i % 3 == 1) sh("xdotool mousemove " + at(s) + " click 3 sleep 0.1 key Escape");
        else sh("xdotool mousemove " + at(s) + " click 1");
        std::this_thread::sleep_for(150ms);
      }
    };
    clicks(50);
    bareWarm = settled_memory(bare.pid(), 1s, 20);
    clicks(count);
    bareAfter = settled_memory(bare.pid(), 1s, 20);
  }
  std::printf("bare     after warm-up %.1f MiB (anon %.1f), after %d clicks %.1f MiB (anon %.1f) (%+.1f %%)\n", bareWarm.pss,
              bareWarm.anon, count, bareAfter.pss, bareAfter.anon, 100 * (bareAfter.pss / bareWarm.pss - 1));
  std::fflush(stdout);

  Program app(PURRBOX_EXE);
  if (!app.wait_true("main", "const img = document.querySelector('img.pet-cat'); return !!img && img.complete && img.naturalWidth > 0", 60s)) {
    std::fprintf(stderr, "the cat was not drawn\n%s\n", app.stderr_text().c_str());
    return 1;
  }
  std::this_thread::sleep_for(3s);
  for (int i = 0; i < 50; ++i) interact(app, i);
  const ProcessMemory warm = settled_memory(app.pid(), 1s, 20);
  std::printf("purrbox  after warm-up %.1f MiB (anon %.1f)\n", warm.pss, warm.anon);
  std::fflush(stdout);
  for (int i = 0; i < count; ++i) {
    // Numbering carries on from the warm-up, so the longer cycles continue; the first cat switch,
    // number 68, falls in the measured part.
    interact(app, 50 + i);
    if ((i + 1) % 200 == 0) {
      // A single reading for progress; the ratio uses only the settled ones.
      const ProcessMemory now = tree_total(tree_memory(app.pid()));
      std::printf("purrbox  after %4d more: %.1f MiB (anon %.1f)\n", i + 1, now.pss, now.anon);
      std::fflush(stdout);
    }
  }
  const ProcessMemory after = settled_memory(app.pid(), 1s, 20);
  std::printf("purrbox  after %d more interactions %.1f MiB (anon %.1f) (%+.1f %%, anon %+.1f %%); bare floor %+.1f %%\n",
              count, after.pss, after.anon, 100 * (after.pss / warm.pss - 1), 100 * (after.anon / warm.anon - 1),
              100 * (bareAfter.pss / bareWarm.pss - 1));
  // For example, 210 MiB after a warm-up of 200 gives 1.05. The exit status stays 0 whatever the
  // ratio.
  std::printf("ratio: %.2f\n", after.pss / warm.pss);
  return 0;
}
