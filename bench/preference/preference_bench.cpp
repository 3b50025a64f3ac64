// How fast the preference window shows its page, and whether its memory holds steady.
// Show: from the tray's "偏好设置…" to the sidebar's colour at a known point of the window, read
// from the X server, against a bare WebKitGTK window of the same size showing a static page of
// the same colours from hidden, in alternating rounds (PREF_BENCH_ROUNDS, default 7); `ratio` is
// the median show time of the program over the bare window's (target ≤ 1.5).
// Memory: PSS of the program's process tree before the window is first shown, after one round
// through all seven sections, once the window is hidden again (target: within 10 % of the figure
// before the first show) and 30 s later (PREF_BENCH_HIDDEN_SECONDS), and after 50 rounds
// (PREF_BENCH_SECTION_ROUNDS), with the fake back end answering the sections; the growth over the
// rounds should stay within 5 %. Each reading also prints the split by process.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef Status
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "src/tests/fake_backend.h"

using namespace purrbox::bench;

namespace {

constexpr unsigned long kSidebar = 0xf0e8d8;

// The colour (0xRRGGBB) the X server shows at a screen point. (The tests' own reader comes with
// the test framework, which does not mix with the X headers here.)
unsigned long screen_pixel(Display* d, int x, int y) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return ~0UL;
  unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return p;
}

::Window find_named(Display* d, ::Window w, const std::string& name) {
  char* n = nullptr;
  if (XFetchName(d, w, &n) && n) {
    bool match = name == n;
    XFree(n);
    if (match) return w;
  }
  ::Window root, parent, *kids = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &count)) return 0;
  ::Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = find_named(d, kids[i], name);
  if (kids) XFree(kids);
  return found;
}

// Client origin on the screen when the window is mapped.
bool origin(Display* d, ::Window w, int& x, int& y) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
  ::Window child;
  return XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Waits until the window at xid shows the sidebar colour 5 px in, 300 px down; -1 on time-out.
double wait_drawn(Display* d, ::Window xid, std::chrono::steady_clock::time_point t0) {
  while (ms_since(t0) < 20000) {
    int x = 0, y = 0;
    if (origin(d, xid, x, y) && screen_pixel(d, x + 5, y + 300) == kSidebar) return ms_since(t0);
    std::this_thread::sleep_for(1ms);
  }
  return -1;
}

bool wait_unmapped(Display* d, ::Window xid) {
  for (int i = 0; i < 500; ++i) {
    int x, y;
    if (!origin(d, xid, x, y)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// PSS of every process of the tree, in KiB.
long tree_pss(pid_t root) { return static_cast<long>(tree_total(tree_memory(root)).pss * 1024); }


const char* kRound = R"JS(
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
for (const button of [...document.querySelectorAll('[data-testid="preference-sidebar"] nav button')]) {
  button.click();
  await frame();
  await frame();
}
return document.querySelectorAll('[data-testid="preference-sidebar"] nav button').length;
)JS";

// Each process of the tree, for the split of a reading.
void print_split(const char* moment, pid_t root) {
  for (const auto& m : tree_memory(root))
    std::printf("  %-16s %-16s PSS %6.1f  private %6.1f  anon %6.1f MiB\n", moment, m.name.c_str(), m.pss, m.priv, m.anon);
  std::fflush(stdout);
}

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::max(1, std::atoi(v)) : fallback;
}

}  // namespace

int main() {
  if (!have_display()) {
    std::fprintf(stderr, "needs the test display (scripts/with-display.sh)\n");
    return 2;
  }
  const int rounds = env_int("PREF_BENCH_ROUNDS", 7);
  const int section_rounds = env_int("PREF_BENCH_SECTION_ROUNDS", 50);
  const int hidden_seconds = env_int("PREF_BENCH_HIDDEN_SECONDS", 30);
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 2;

  // The sections' requests go to the fake back end on the compiled-in origin.
  purrbox::testing::FakeBackend backend;
  if (!backend.error().empty()) {
    std::fprintf(stderr, "%s\n", backend.error().c_str());
    return 2;
  }
  Program app(PURRBOX_EXE);
  if (!app.wait_pages(60s)) {
    std::fprintf(stderr, "the program did not start\n%s", app.stderr_text().c_str());
    return 1;
  }
  auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end) {
    json t = app.call({{"op", "tray"}, {"id", "purrbox-tray"}});
    // The page has mounted (its title is set), drawn or not.
    json r = app.eval("preference", "return document.title === '偏好设置'");
    if (t.value("ok", false) && t["tray"]["menu"].size() > 0 && r.value("value", false)) break;
    std::this_thread::sleep_for(100ms);
  }
  const ::Window pref = app.window("preference").value("xid", 0UL);
  std::this_thread::sleep_for(2s);
  // Before the window is first shown: what it costs while the user has not opened it. Read
  // before the bare window starts, as the readings after the sections are (it maps the same
  // libraries, and a shared page counts less in each process that maps it).
  const ProcessMemory before = settled_memory(app.pid(), 2s, 15);
  print_split("before", app.pid());

  Program bare(BARE_WINDOW_EXE, {}, {}, false);
  end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end && bare.stderr_text().find("ready") == std::string::npos)
    std::this_thread::sleep_for(50ms);
  ::Window bare_xid = 0;
  while (std::chrono::steady_clock::now() < end && !(bare_xid = find_named(d, DefaultRootWindow(d), "preference-bench-bare")))
    std::this_thread::sleep_for(50ms);
  if (!pref || !bare_xid) {
    std::fprintf(stderr, "windows not found (program %lu, bare %lu)\n", pref, bare_xid);
    return 1;
  }
  std::vector<double> ours, theirs;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    app.call({{"op", "tray_activate"}, {"item", "preferences"}});
    const double a = wait_drawn(d, pref, t0);
    app.call({{"op", "hide"}, {"label", "preference"}});
    wait_unmapped(d, pref);
    std::this_thread::sleep_for(500ms);

    t0 = std::chrono::steady_clock::now();
    ::kill(bare.pid(), SIGUSR1);
    const double b = wait_drawn(d, bare_xid, t0);
    ::kill(bare.pid(), SIGUSR2);
    wait_unmapped(d, bare_xid);
    std::this_thread::sleep_for(500ms);
    std::printf("round %d: preference window %.1f ms, bare window %.1f ms\n", i + 1, a, b);
    std::fflush(stdout);
    if (a < 0 || b < 0) return 1;
    ours.push_back(a);
    theirs.push_back(b);
  }
  bare.stop();

  // Memory: shown, every section once, then 50 rounds more.
  app.call({{"op", "tray_activate"}, {"item", "preferences"}});
  wait_drawn(d, pref, std::chrono::steady_clock::now());
  app.eval("preference", kRound);
  std::this_thread::sleep_for(3s);
  const long first = tree_pss(app.pid());
  // Hidden again after the sections: what the window keeps while the user does not look at it.
  app.call({{"op", "hide"}, {"label", "preference"}});
  wait_unmapped(d, pref);
  const ProcessMemory hidden = settled_memory(app.pid(), 2s, 15);
  print_split("hidden", app.pid());
  // And once it has been hidden a while, as it is most of a user's day.
  std::this_thread::sleep_for(std::chrono::seconds(hidden_seconds));
  const ProcessMemory later = tree_total(tree_memory(app.pid()));
  print_split("hidden later", app.pid());
  app.call({{"op", "tray_activate"}, {"item", "preferences"}});
  wait_drawn(d, pref, std::chrono::steady_clock::now());
  for (int i = 1; i < section_rounds; ++i) app.eval("preference", kRound);
  std::this_thread::sleep_for(3s);
  const long last = tree_pss(app.pid());
  const double growth = first > 0 ? 100.0 * static_cast<double>(last - first) / static_cast<double>(first) : 0;
  std::printf("PSS after 1 round of sections: %.1f MiB; after %d: %.1f MiB; growth %.2f %% (target <= 5 %%)\n",
              first / 1024.0, section_rounds, last / 1024.0, growth);
  std::printf("PSS before the first show: %.1f MiB (anon %.1f); hidden again after the sections: %.1f MiB (anon %.1f), "
              "%+.1f %% (target within 10 %%); %d s later: %.1f MiB (anon %.1f), %+.1f %%\n",
              before.pss, before.anon, hidden.pss, hidden.anon, 100.0 * (hidden.pss / before.pss - 1), hidden_seconds,
              later.pss, later.anon, 100.0 * (later.pss / before.pss - 1));
  std::printf("show: preference window median %.1f ms, bare window median %.1f ms (target ratio <= 1.5)\n",
              median(ours), median(theirs));
  std::printf("ratio: %.2f\n", median(theirs) > 0 ? median(ours) / median(theirs) : 0.0);
  XCloseDisplay(d);
  return 0;
}
