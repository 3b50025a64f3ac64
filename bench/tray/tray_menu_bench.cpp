// Resident memory of the shell while a page rebuilds the tray menu 10,000 times, the way the pet
// pages do on every settings change: build every item (one channel each), set the new menu on the
// icon, free the old menu's items and drop their channels. The icon is registered with our
// StatusNotifier watcher on a private bus, so the menu is exported over D-Bus as on a desktop.
// Prints the shell's RSS as it goes; `ratio` = final RSS / RSS after the warm-up.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/support/bench_support.h"
#include "shell/plugins/tray/tests/tray_session.h"

namespace {

using purrbox::bench::json;
using namespace std::chrono_literals;

const char* kRebuild = R"JS(
  const shell = window.__PURRBOX_SHELL__;
  const st = (window.__bench = window.__bench || { old: null, tray: null, round: 0 });
  const build = async (r) => {
    const s = { visible: r % 2 === 0, passThrough: r % 3 === 0, alwaysOnTop: r % 7 === 0,
                scale: [50, 75, 100, 125, 150][r % 5], opacity: [25, 50, 75, 100][r % 4] };
    const made = [];
    const add = async (kind, options) => {
      const cb = shell.transformCallback(() => {});
      const [rid] = await shell.invoke('plugin:menu|new', { kind, options, handler: cb });
      made.push({ rid, cb });
      return [rid, kind];
    };
    const choices = async (text, prefix, list, v) =>
      add('Submenu', { text, items: await Promise.all(list.map((c) =>
        add('Check', { id: prefix + c, text: c + '%', checked: c === v }))) });
    const items = await Promise.all([
      add('MenuItem', { id: 'preferences', text: '偏好设置…' }),
      add('MenuItem', { id: 'toggle-visible', text: s.visible ? '隐藏猫咪' : '显示猫咪' }),
      add('Predefined', { item: 'Separator' }),
      add('Check', { id: 'pass-through', text: '鼠标穿透', checked: s.passThrough }),
      add('Check', { id: 'always-on-top', text: '始终置顶', checked: s.alwaysOnTop }),
      choices('窗口大小', 'scale-', [50, 75, 100, 125, 150], s.scale),
      choices('不透明度', 'opacity-', [25, 50, 75, 100], s.opacity),
      add('Predefined', { item: 'Separator' }),
      add('MenuItem', { id: 'feedback', text: '意见反馈（测试版）…' }),
      add('MenuItem', { id: 'quit', text: '退出 PurrBox' }),
    ]);
    return { menu: await add('Menu', { items }), made };
  };
  for (let i = 0; i < ROUNDS; i++) {
    const m = await build(st.round++);
    if (st.tray === null) {
      [st.tray] = await shell.invoke('plugin:tray|new', { options: { id: 'bench-tray', menu: m.menu,
          tooltip: 'PurrBox v0.6.0', showMenuOnLeftClick: true } });
    } else {
      await shell.invoke('plugin:tray|set_menu', { rid: st.tray, menu: m.menu });
    }
    if (st.old) {
      for (const x of st.old.made) shell.unregisterCallback(x.cb);
      await Promise.all(st.old.made.map((x) => shell.invoke('plugin:resources|close', { rid: x.rid })));
    }
    st.old = m;
  }
  return st.round;
)JS";

long rss_kib(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = 0;
  while (f >> key) {
    if (key == "VmRSS:") {
      f >> value;
      return value;
    }
    std::string rest;
    std::getline(f, rest);
  }
  return -1;
}

bool rebuild(purrbox::bench::Program& app, int rounds) {
  std::string body = kRebuild;
  body.replace(body.find("ROUNDS"), 6, std::to_string(rounds));
  json r = app.eval("main", body);
  if (!r.value("ok", false)) std::fprintf(stderr, "rebuild failed: %s\n", r.dump().c_str());
  return r.value("ok", false);
}

}  // namespace

int main() {
  if (!purrbox::bench::have_display()) {
    std::fprintf(stderr, "needs the test display: bash scripts/with-display.sh %s\n", "build/bench/tray/tray_menu_bench");
    return 2;
  }
  const int total = std::getenv("TRAY_BENCH_ROUNDS") ? std::atoi(std::getenv("TRAY_BENCH_ROUNDS")) : 10000;
  const int chunk = 500;
  purrbox::shell::tray::testing::PrivateBus bus;
  if (bus.address().empty()) return 2;
  purrbox::shell::tray::testing::Watcher watcher(bus.address());
  if (!watcher.ready()) return 2;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  purrbox::bench::Program app(PURRBOX_EXE);
  if (!app.wait_true("main", "return typeof window.__PURRBOX_SHELL__ === 'object' && document.readyState !== 'loading'",
                     30s)) {
    std::fprintf(stderr, "the shell did not start: %s\n", app.stderr_text().c_str());
    return 1;
  }
  // Warm-up: allocators, GTK and D-Bus menu caches reach their working size.
  if (!rebuild(app, chunk)) return 1;
  std::this_thread::sleep_for(1s);
  const long initial = rss_kib(app.pid());
  std::printf("shell RSS after %d warm-up rebuilds: %.1f MiB\n", chunk, initial / 1024.0);
  for (int done = 0; done < total; done += chunk) {
    int n = std::min(chunk, total - done);
    if (!rebuild(app, n)) return 1;
    // A host reads the menu again after each change; ask for it as one would.
    watcher.ask_json("layout bench-tray");
    if ((done + n) % 2000 == 0 || done + n == total)
      std::printf("after %5d rebuilds: %.1f MiB\n", done + n, rss_kib(app.pid()) / 1024.0);
    std::fflush(stdout);
  }
  std::this_thread::sleep_for(1s);
  const long final = rss_kib(app.pid());
  json tray = app.call({{"op", "tray"}, {"id", "bench-tray"}});
  std::printf("tray menu entries at the end: %zu (mode %s)\n", tray["tray"]["menu"].size(),
              tray["tray"].value("mode", "?").c_str());
  std::printf("rebuilds: %d, growth: %.2f MiB (%.1f bytes per rebuild)\n", total, (final - initial) / 1024.0,
              (final - initial) * 1024.0 / total);
  std::printf("ratio: %.2f\n", static_cast<double>(final) / static_cast<double>(initial));
  app.call({{"op", "exit"}, {"code", 0}});  // a clean exit deletes the icon files
  std::this_thread::sleep_for(1s);
  return 0;
}
