// The market of 64 cats in the real program, scrolled through to its end, with the fake back end's
// own pictures (320 × 320, as the demo's) and with a picture of 4096 × 4096 per cat from a picture
// server of the benchmark's own, in alternating rounds (MARKET_BENCH_ROUNDS, default 2 of each),
// each a fresh start. Per round: the resident memory of the web process both windows share, read
// from /proc once the preference window is shown (before the market), its growth at its peak
// (VmHWM, started afresh at that reading), at the scroll's end and 10 s after it
// (MARKET_BENCH_LATER_SECONDS), and the time the scroll took. Targets for the large pictures:
// peak growth <= 400 MiB, 10 s on <= 192 MiB. `ratio` = median growth 10 s on, large pictures /
// the demo's (the cards draw both at the same size).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "src/tests/fake_backend.h"
#include "src/tests/market_pictures.h"
#include "src/tests/picture_server.h"
#include "src/tests/web_process.h"

using namespace purrbox::bench;
namespace t = purrbox::testing;

namespace {

constexpr int kCats = 64;

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::max(1, std::atoi(v)) : fallback;
}

struct Round {
  double base = 0, peak = 0, done = 0, later = 0, seconds = 0;
  size_t shown = 0;
  int cards = 0;
};

// A page body's value, or null (and a line on stderr) when it threw.
json run(Program& app, const std::string& body) {
  json r = app.eval("preference", body);
  if (!r.value("ok", false)) std::fprintf(stderr, "page script failed: %s\n", r.dump().c_str());
  return r.value("value", json());
}

bool wait_true(Program& app, const std::string& body, std::chrono::seconds timeout = 30s) {
  return app.wait_true("preference", body, timeout);
}

bool failed(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  return false;
}

bool one_round(const std::string& picture_origin, int later_seconds, Round& out) {
  t::local_post_status_line(t::kAppServerPort, "/__control/reset", "{}");
  if (const std::string e = t::seed_market(kCats, picture_origin); !e.empty()) {
    std::fprintf(stderr, "%s\n", e.c_str());
    return false;
  }
  Program app(PURRBOX_EXE);
  if (!app.wait_pages(60s)) {
    std::fprintf(stderr, "the program did not start\n%s", app.stderr_text().c_str());
    return false;
  }
  // Logged in as the test world's Alice: the token in the page's storage, the page loaded again.
  json token = run(app, "const answer = await fetch(" + json(t::kAppServerOrigin + "/__control/login").dump() +
                            ", { method: 'POST', headers: { 'Content-Type': 'application/json' },"
                            " body: JSON.stringify({ email: 'alice@purrbox.test' }) }); return (await answer.json()).access_token;");
  if (!token.is_string()) return failed("no log-in token");
  if (!app.load_again("preference", "localStorage.setItem('access_token', " + token.dump() + ");", 30s) ||
      !app.wait_pages(60s))
    return failed("the page did not load again after the log-in");
  auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end) {
    json tray = app.call({{"op", "tray"}, {"id", "purrbox-tray"}});
    if (tray.value("ok", false) && tray["tray"]["menu"].size() > 0) break;
    std::this_thread::sleep_for(100ms);
  }
  app.call({{"op", "tray_activate"}, {"item", "preferences"}});
  if (!wait_true(app, "return [...document.querySelectorAll('nav button')].some((b) => b.textContent.trim() === '市场')"))
    return failed("the preference window did not show its sections");
  std::this_thread::sleep_for(3s);
  t::reset_web_process_peak(app.pid());
  out.base = t::web_process_rss_mib(app.pid());
  const auto t0 = std::chrono::steady_clock::now();
  if (run(app, t::kOpenMarket) != json(true)) return failed("the market showed no cards");
  const t::MarketScroll market = t::scroll_market([&](const std::string& body) { return run(app, body); });
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  out.peak = t::web_process_peak_mib(app.pid()) - out.base;
  out.done = t::web_process_rss_mib(app.pid()) - out.base;
  out.cards = market.cards;
  out.shown = market.shown.size();
  std::this_thread::sleep_for(std::chrono::seconds(later_seconds));
  out.later = t::web_process_rss_mib(app.pid()) - out.base;
  if (!market.end) std::fprintf(stderr, "the scroll stopped at: %s\n", market.last.dump().c_str());
  return market.end;
}

}  // namespace

int main() {
  if (!have_display()) {
    std::fprintf(stderr, "needs the test display (scripts/with-display.sh)\n");
    return 2;
  }
  const int rounds = env_int("MARKET_BENCH_ROUNDS", 2);
  const int later_seconds = env_int("MARKET_BENCH_LATER_SECONDS", 10);
  t::PictureServer pictures(4096, 4096);
  t::FakeBackend backend;
  if (!pictures.error().empty() || !backend.error().empty()) {
    std::fprintf(stderr, "%s%s\n", pictures.error().c_str(), backend.error().c_str());
    return 2;
  }
  std::vector<double> demo_peak, demo_later, large_peak, large_later;
  for (int i = 0; i < rounds; ++i) {
    for (const bool large : {false, true}) {
      Round r;
      if (!one_round(large ? pictures.origin() : "", later_seconds, r)) {
        std::fprintf(stderr, "round %d (%s) failed\n", i + 1, large ? "4096 x 4096" : "demo");
        return 1;
      }
      std::printf("round %d, %-24s web process %.0f MiB before the market; +%.0f MiB at the peak, +%.0f at the "
                  "end, +%.0f MiB %d s on; %zu of %d pictures shown, scrolled in %.1f s\n",
                  i + 1, large ? "pictures 4096 x 4096:" : "the demo's pictures:", r.base, r.peak, r.done, r.later, later_seconds,
                  r.shown, r.cards, r.seconds);
      std::fflush(stdout);
      (large ? large_peak : demo_peak).push_back(r.peak);
      (large ? large_later : demo_later).push_back(r.later);
    }
  }
  std::printf("medians: demo's pictures +%.0f MiB at the peak, +%.0f MiB %d s on; 4096 x 4096 +%.0f MiB (target <= 400), "
              "+%.0f MiB (target <= 192)\n",
              median(demo_peak), median(demo_later), later_seconds, median(large_peak), median(large_later));
  const double floor = std::max(1.0, median(demo_later));
  std::printf("ratio: %.2f\n", median(large_later) / floor);
  return 0;
}
