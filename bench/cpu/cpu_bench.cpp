// CPU time of the whole process tree (the program and its WebKit processes, from /proc utime +
// stime) while the cat idles in the real program with default settings, and of a bare WebKitGTK
// window showing the same GIF, in alternating rounds (CPU_BENCH_ROUNDS, default 3): WebKit's own
// cost of an animation swings between runs (its frame clock sometimes keeps ticking between
// frames), so one pair of numbers is not enough. The first round also hides the cat from the tray
// menu; the bare window is measured hidden too. When the cat's picture has a CSS filter, every
// round also measures the bare window with that filter, painted as the program paints (on the CPU
// without a GPU), and the ratio is read against that one. CPU_BENCH_SECONDS sets the span of each measurement (default 60).
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <string>

#include "bench/support/bench_support.h"

using namespace purrbox::bench;

namespace {

constexpr auto kSettle = 3s;
constexpr auto kHiddenSettle = 15s;

void print_use(const char* name, const CpuUse& u) {
  std::printf("%-12s %6.2f %% of one core  (", name, u.total);
  bool first = true;
  for (const auto& [proc, pct] : u.processes) {
    std::printf("%s%s %.2f", first ? "" : ", ", proc.c_str(), pct);
    first = false;
  }
  std::printf(")\n");
  std::fflush(stdout);
}

// The cat page's picture, once it is drawn: its address and its bytes (base64).
const char* kPicture = R"JS(
const img = document.querySelector('img.pet-cat');
if (!img || !img.complete || img.naturalWidth === 0) return null;
const bytes = new Uint8Array(await (await fetch(img.src)).arrayBuffer());
let bin = '';
for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
return { src: img.src, width: img.naturalWidth, height: img.naturalHeight, filter: getComputedStyle(img).filter,
         data: btoa(bin) };
)JS";

std::string base64_decode(const std::string& in) {
  auto val = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  int bits = 0, acc = 0;
  for (char c : in) {
    int v = val(c);
    if (v < 0) continue;
    acc = (acc << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  return out;
}

// Waits until the cat is drawn (the page's picture, the first one shown or the built-in walk, has
// loaded) and returns it; null when it is not drawn within 30 s.
json wait_for_picture(Program& app) {
  auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end && app.alive()) {
    json r = app.eval("main", kPicture);
    if (r.value("ok", false) && r["value"].is_object()) return r["value"];
    std::this_thread::sleep_for(200ms);
  }
  return nullptr;
}

bool has_gpu_render_node() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
    if (e.path().filename().string().starts_with("renderD")) return true;
  return false;
}

}  // namespace

int main() {
  if (!have_display()) {
    std::fprintf(stderr, "no DISPLAY: run under scripts/with-display.sh\n");
    return 2;
  }
  int seconds = 60, rounds = 3;
  if (const char* s = std::getenv("CPU_BENCH_SECONDS"); s && std::atoi(s) > 0) seconds = std::atoi(s);
  if (const char* s = std::getenv("CPU_BENCH_ROUNDS"); s && std::atoi(s) > 0) rounds = std::atoi(s);
  const std::chrono::milliseconds span(seconds * 1000);

  std::string gif = "/tmp/purrbox-bench-cat-" + std::to_string(::getpid()) + ".gif";
  std::string filter = "none";
  CpuUse hidden;
  std::vector<double> ratios;

  auto measure_bare = [&](const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                          const char* name, CpuUse& out) {
    Program window(BARE_WINDOW_EXE, args, env, false);
    std::this_thread::sleep_for(kSettle + 1s);
    if (!window.alive()) {
      std::fprintf(stderr, "the bare window ended\n%s\n", window.stderr_text().c_str());
      return false;
    }
    out = measure_tree(window.pid(), span);
    print_use(name, out);
    return true;
  };

  for (int round = 1; round <= rounds; ++round) {
    CpuUse idle, bare;
    {
      Program app(PURRBOX_EXE);
      json picture = wait_for_picture(app);
      if (picture.is_null()) {
        std::fprintf(stderr, "the cat was not drawn\n%s\n", app.stderr_text().c_str());
        return 1;
      }
      if (round == 1) {
        std::ofstream(gif, std::ios::binary) << base64_decode(picture.value("data", ""));
        filter = picture.value("filter", "none");
        std::printf("cat picture: %s (%dx%d) in a 320x320 window, CSS filter %s\n", picture.value("src", "").c_str(),
                    picture.value("width", 0), picture.value("height", 0), filter.c_str());
        std::printf("%d s per measurement, from 3 s after start (hidden: from 15 s after hiding), %d rounds\n", seconds,
                    rounds);
      }
      std::this_thread::sleep_for(kSettle);
      idle = measure_tree(app.pid(), span);
      print_use("idling", idle);

      if (round == 1) {
        // Hidden as the user hides it: the tray menu's item.
        json t = app.call({{"op", "tray_activate"}, {"item", "toggle-visible"}});
        if (!t.value("ok", false)) {
          std::fprintf(stderr, "tray_activate failed: %s\n", t.dump().c_str());
          return 1;
        }
        auto hend = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < hend && app.window("main").value("visible", true))
          std::this_thread::sleep_for(100ms);
        if (app.window("main").value("visible", true)) {
          std::fprintf(stderr, "the cat window did not hide\n");
          return 1;
        }
        // For some seconds after hiding, WebKit frees the page's layers and collects garbage.
        std::this_thread::sleep_for(kHiddenSettle);
        hidden = measure_tree(app.pid(), span);
        print_use("hidden", hidden);
      }
    }
    if (!measure_bare({gif}, {}, "bare window", bare)) return 1;
    std::printf("round %d: idling / bare window %.2f\n", round, bare.total > 0 ? idle.total / bare.total : 0.0);
    // The target is read against the bare window with the cat picture's filter, painted as the
    // program paints (on the CPU when there is no GPU).
    if (filter != "none" && !filter.empty()) {
      std::map<std::string, std::string> env;
      if (!has_gpu_render_node()) env["WEBKIT_SKIA_ENABLE_CPU_RENDERING"] = "1";
      if (!measure_bare({gif, filter}, env, "bare+filter", bare)) return 1;
      std::printf("round %d: idling / bare window with the filter %.2f\n", round,
                  bare.total > 0 ? idle.total / bare.total : 0.0);
    }
    ratios.push_back(bare.total > 0 ? idle.total / bare.total : 0.0);
  }
  {
    // The floor of a hidden web view, to read the hidden line against.
    Program window(BARE_WINDOW_EXE, {gif, "--hidden"}, {}, false);
    std::this_thread::sleep_for(kSettle + 2s + kHiddenSettle);
    if (!window.alive()) {
      std::fprintf(stderr, "the bare window ended\n%s\n", window.stderr_text().c_str());
      return 1;
    }
    print_use("bare hidden", measure_tree(window.pid(), span));
  }
  std::remove(gif.c_str());
  std::printf("hidden target: < 0.50 %% of one core: %s\n", hidden.total < 0.5 ? "met" : "missed");
  std::printf("ratio: %.2f\n", median(ratios));
  return 0;
}
