// The pet settings, the cat window and the tray as the built pages drive them in the real shell:
// the stored record shapes the cat window, a change stored and broadcast by the other window
// resizes and moves it, the tray menu is the one the cat page built, and quit saves and exits 0.
#include <gtest/gtest.h>

#include "src/tests/e2e_support.h"

namespace purrbox::e2e {
namespace {

class PetShell : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    prelude_ = "const shell = window.__PURRBOX_SHELL__;\n";
  }
  json tray(std::chrono::milliseconds timeout = 10s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    json t;
    while (std::chrono::steady_clock::now() < end) {
      t = app_->call({{"op", "tray"}, {"id", "purrbox-tray"}});
      if (t.value("ok", false) && t["tray"]["menu"].size() > 0) return t["tray"];
      std::this_thread::sleep_for(100ms);
    }
    return t;
  }
  template <class Pred>
  json wait_store(Pred pred, std::chrono::milliseconds timeout = 5s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    json j;
    while (std::chrono::steady_clock::now() < end) {
      j = json::parse(read_text(store_file()), nullptr, false);
      if (!j.is_discarded() && j.is_object() && pred(j)) return j;
      std::this_thread::sleep_for(50ms);
    }
    return j;
  }
  static json item(const json& menu, const std::string& id) {
    for (const auto& e : menu) {
      if (e.value("id", json()) == id) return e;
      if (e.contains("items")) {
        json inner = item(e["items"], id);
        if (!inner.is_null()) return inner;
      }
    }
    return json();
  }
};

TEST_F(PetShell, StoredSettingsShapeTheCatAndAChangeFromTheOtherWindowResizesAndMovesIt) {
  start(R"({"settings": {"scale": 150, "position": {"x": 1000, "y": 600}}})");
  XView x;
  auto wa = x.workarea();
  const long ex = std::min<long>(1000, wa[0] + wa[2] - 480), ey = std::min<long>(600, wa[1] + wa[3] - 480);
  json w = app_->wait_window("main", [&](const json& m) {
    return m.value("width", 0) == 480 && m.value("x", -1) == ex && m.value("y", -1) == ey;
  }, 10s);
  EXPECT_EQ(w.value("width", 0), 480) << w.dump();
  EXPECT_EQ(w.value("height", 0), 480) << w.dump();
  EXPECT_EQ(w.value("x", -1), ex) << w.dump();
  EXPECT_EQ(w.value("y", -1), ey) << w.dump();

  // What the preference window's update does: store and save the record, then broadcast it.
  // The cat page listens only once its start-up is done; a broadcast before that is not applied,
  // so the same change is sent again until it lands.
  const char* change = R"JS(
    const rid = await shell.invoke('plugin:store|load', { path: 'pet-settings.json' });
    const [current] = await shell.invoke('plugin:store|get', { rid, key: 'settings' });
    const next = { ...current, scale: 75, position: { x: 100, y: 120 } };
    await shell.invoke('plugin:store|set', { rid, key: 'settings', value: next });
    await shell.invoke('plugin:store|save', { rid });
    await shell.invoke('plugin:event|emit', { event: 'pet-settings-changed', payload: next });
    return true;
  )JS";
  auto moved = [](const json& m) {
    return m.value("width", 0) == 240 && m.value("x", -1) == 100 && m.value("y", -1) == 120;
  };
  for (int i = 0; i < 10 && !moved(w); ++i) {
    run("preference", change);
    w = app_->wait_window("main", moved, 1s);
  }
  EXPECT_EQ(w.value("width", 0), 240) << w.dump();
  EXPECT_EQ(w.value("height", 0), 240) << w.dump();
  EXPECT_EQ(w.value("x", -1), 100) << w.dump();
  EXPECT_EQ(w.value("y", -1), 120) << w.dump();
}

// The page reads the cat window right after asking for a new size and place (keeping it in the
// screen does): the answer is the geometry asked for, not the one the window manager has yet to
// replace. Each round sends the requests and the reads together, before any answer can land.
TEST_F(PetShell, AMoveOrResizeIsReadBackAtOnceAsRequested) {
  // A stored place, so that the cat page's own start-up placement is over before the rounds.
  start(R"({"settings": {"position": {"x": 100, "y": 100}}})");
  json placed = app_->wait_window("main", [](const json& m) {
    return m.value("mapped", false) && m.value("width", 0) == 320 && m.value("x", -1) == 100 && m.value("y", -1) == 100;
  }, 10s);
  ASSERT_EQ(placed.value("x", -1), 100) << placed.dump();
  json got = run("main", R"JS(
    const label = 'main';
    const rounds = [[300, 40, 60], [400, 500, 200], [240, 90, 330], [320, 610, 15]];
    const out = [];
    for (const [side, x, y] of rounds) {
      const sent = [
        shell.invoke('plugin:window|set_size', { label, value: { Logical: { width: side, height: side } } }),
        shell.invoke('plugin:window|set_position', { label, value: { Physical: { x, y } } }),
        shell.invoke('plugin:window|outer_position', { label }),
        shell.invoke('plugin:window|outer_size', { label }),
        shell.invoke('plugin:window|inner_size', { label }),
      ];
      const [, , pos, outer, inner] = await Promise.all(sent);
      out.push([pos.x, pos.y, outer.width, outer.height, inner.width, inner.height]);
    }
    return out;
  )JS");
  const std::vector<std::vector<int>> want = {
      {40, 60, 300, 300, 300, 300}, {500, 200, 400, 400, 400, 400}, {90, 330, 240, 240, 240, 240},
      {610, 15, 320, 320, 320, 320}};
  EXPECT_EQ(got, json(want)) << got.dump();
  // Once the window manager has answered, the reads are its geometry, the same.
  json w = app_->wait_window("main", [](const json& m) {
    return m.value("width", 0) == 320 && m.value("x", -1) == 610 && m.value("y", -1) == 15;
  }, 10s);
  EXPECT_EQ(w.value("x", -1), 610) << w.dump();
  json after = run("main", "return [await shell.invoke('plugin:window|outer_position', { label: 'main' }),"
                           " await shell.invoke('plugin:window|outer_size', { label: 'main' })];");
  EXPECT_EQ(after, json::parse(R"([{"x":610,"y":15},{"width":320,"height":320}])")) << after.dump();
}

TEST_F(PetShell, TheTrayMenuIsThePagesAndQuitSavesAndExitsZero) {
  start();
  json t = tray();
  ASSERT_TRUE(t.contains("menu")) << t.dump() << app_->stderr_text();
  std::vector<std::string> top;
  for (const auto& e : t["menu"]) top.push_back(e.value("kind", "") == "Separator" ? "---" : e.value("text", ""));
  EXPECT_EQ(top, (std::vector<std::string>{"偏好设置…", "隐藏猫咪", "---", "鼠标穿透", "始终置顶", "窗口大小", "不透明度",
                                           "---", "意见反馈（测试版）…", "退出 PurrBox"}))
      << t.dump();
  EXPECT_EQ(t.value("tooltip", json()), "PurrBox v0.6.0") << t.dump();
  EXPECT_EQ(item(t["menu"], "scale-100").value("checked", false), true);
  EXPECT_EQ(item(t["menu"], "always-on-top").value("checked", false), true);
  EXPECT_EQ(item(t["menu"], "pass-through").value("checked", true), false);
  EXPECT_FALSE(std::filesystem::exists(store_file())) << "nothing is stored before the first change";

  // A choice in the tray runs in the page that built the menu: stored, saved, applied.
  ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "scale-125"}}).value("ok", false));
  json w = app_->wait_window("main", [](const json& m) { return m.value("width", 0) == 400; });
  EXPECT_EQ(w.value("width", 0), 400) << w.dump();
  json stored = wait_store([](const json& j) { return j.contains("settings") && j["settings"].value("scale", 0) == 125; });
  ASSERT_TRUE(stored.is_object()) << read_text(store_file());

  // The file's layout: two-space indentation, members in byte order of their names, no final
  // line feed — exactly the pretty form of its own content.
  std::string text = read_text(store_file());
  EXPECT_EQ(text, json::parse(text).dump(2)) << text;
  std::vector<std::string> keys;
  for (const auto& [k, v] : stored["settings"].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"alwaysOnTop", "autoAcceptPetRequests", "desktopCatCuteGifUrl",
                                            "desktopCatGifUrl", "desktopCatId", "desktopCatSleepGifUrl",
                                            "hideOnHover", "hideOnHoverDelay", "keepInScreen", "language", "opacity",
                                            "passThrough", "position", "scale", "taskbarVisible", "trayVisible",
                                            "visible"}));
  EXPECT_EQ(text.find("\n  \"settings\": {\n    \"alwaysOnTop\": true,\n"), 1u) << text;

  // The menu is rebuilt from the new record (by both pages, each building its own in turn).
  auto end = std::chrono::steady_clock::now() + 20s;
  json menu = tray();
  while (std::chrono::steady_clock::now() < end && !item(menu["menu"], "scale-125").value("checked", false)) {
    std::this_thread::sleep_for(50ms);
    menu = tray();
  }
  EXPECT_TRUE(item(menu["menu"], "scale-125").value("checked", false)) << menu.dump();

  ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "opacity-50"}}).value("ok", false));
  wait_store([](const json& j) { return j.contains("settings") && j["settings"].value("opacity", 0) == 50; });
  ASSERT_TRUE(app_->call({{"op", "tray_activate"}, {"item", "quit"}}).value("ok", false));
  EXPECT_EQ(app_->wait_exit(10s), std::optional<int>(0)) << app_->stderr_text();
  json after = json::parse(read_text(store_file()), nullptr, false);
  ASSERT_FALSE(after.is_discarded());
  EXPECT_EQ(after["settings"].value("opacity", 0), 50);
  EXPECT_EQ(after["settings"].value("scale", 0), 125);
}

// Each window's settings update holds a Web Lock around its read, merge and write; that only
// keeps the windows apart if the engine shares one lock registry between the two web views.
TEST_F(PetShell, AWebLockHeldInOneWindowIsHeldForTheOther) {
  start();
  run("main", R"JS(
    window.__held = new Promise((held) => {
      navigator.locks.request('purrbox-pet-settings', () => {
        held();
        return new Promise((release) => (window.__release = release));
      });
    });
    await window.__held;
    return true;
  )JS");
  const char* probe = R"JS(
    return await navigator.locks.request('purrbox-pet-settings', { ifAvailable: true }, async (l) => (l ? 'free' : 'busy'));
  )JS";
  EXPECT_EQ(run("preference", probe), "busy");
  run("main", "window.__release(); return true;");
  json answer;
  for (int i = 0; i < 40 && answer != "free"; ++i) {
    answer = run("preference", probe);
    if (answer != "free") std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(answer, "free");
}

}  // namespace
}  // namespace purrbox::e2e
