// The page bridge in the real shell: events between the two windows, refusals, and what foreign
// frames and navigations get.
#include <gtest/gtest.h>

#include "src/tests/e2e_support.h"

namespace purrbox::e2e {
namespace {

// Page-side helpers, prepended to every script.
const char* kHelpers = R"JS(
  const shell = window.__PURRBOX_SHELL__;
  const listen = async (event, target) => {
    window.__got = window.__got || [];
    const cb = shell.transformCallback((m) => window.__got.push([m.event, m.payload]));
    return shell.invoke('plugin:event|listen', { event, target, handler: cb });
  };
  const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ err: String(e.message) }));
)JS";

class Bridge : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (IsSkipped()) return;
    prelude_ = kHelpers;
    start();
  }
  // What a window's listeners received, once `count` messages arrived or the time is up.
  json received(const std::string& label, size_t count) {
    json got;
    auto end = std::chrono::steady_clock::now() + 15s;
    for (;;) {
      got = run(label, "return window.__got || []");
      if (got.size() >= count || std::chrono::steady_clock::now() > end) break;
      std::this_thread::sleep_for(50ms);
    }
    return got;
  }
};

TEST_F(Bridge, EmitReachesBothWindowsEmitToOnlyItsTarget) {
  run("main", "return await listen('ping', { kind: 'Any' })");
  run("preference", "return await listen('ping', { kind: 'Any' })");
  EXPECT_EQ(run("main", "return await settle(shell.invoke('plugin:event|emit', { event: 'ping', payload: { n: 1 } }))"),
            (json{{"ok", nullptr}}));
  run("main", "return await shell.invoke('plugin:event|emit_to', "
              "{ target: { kind: 'AnyLabel', label: 'preference' }, event: 'ping', payload: 2 })");
  const json one = json::array({"ping", {{"n", 1}}});
  EXPECT_EQ(received("preference", 2), json::array({one, json::array({"ping", 2})}));
  // One sender's events arrive in order: once a later one for "main" is there, the one meant for
  // "preference" alone would have been too.
  run("main", "return await shell.invoke('plugin:event|emit_to', "
              "{ target: { kind: 'AnyLabel', label: 'main' }, event: 'ping', payload: 3 })");
  EXPECT_EQ(received("main", 2), json::array({one, json::array({"ping", 3})}));
}

TEST_F(Bridge, ListenersOfAReloadedPageAreDropped) {
  run("preference", "return await listen('ping', { kind: 'Any' })");
  run("preference", "window.__oldPage = true; setTimeout(() => location.reload(), 0); return 1");
  ASSERT_TRUE(app_->wait_true("preference", "return !window.__oldPage && document.readyState === 'complete'", 20s))
      << "the page did not load again";
  ASSERT_TRUE(app_->wait_pages());
  // The new page's first callback has the id the old listener had; it must hear nothing. A
  // listener of its own hears the same event, so once that one has it the stale one would too.
  run("preference", "window.__late = []; shell.transformCallback((m) => window.__late.push(m)); return 1");
  run("preference", "return await listen('ping', { kind: 'Any' })");
  run("main", "return await shell.invoke('plugin:event|emit', { event: 'ping', payload: 1 })");
  EXPECT_EQ(received("preference", 1), json::array({json::array({"ping", 1})}));
  EXPECT_EQ(run("preference", "return window.__late"), json::array());
}

TEST_F(Bridge, RefusalsSettleWithTheirTextsAndChangeNothing) {
  json before = app_->window("main");
  json r = run("main", R"JS(
    return [
      await settle(shell.invoke('plugin:window|set_title', { label: 'main', value: 'x' })),
      await settle(shell.invoke('plugin:window|center', { label: 'main' })),
      await settle(shell.invoke('plugin:log|log', { message: 'x' })),
      await settle(shell.invoke('set_everything')),
      await settle(shell.invoke('plugin:event|emit', { event: 'bad name!' })),
      await settle(shell.invoke('plugin:window|set\u0000_title', { label: 'main', value: 'x' })),
      await settle(shell.invoke('plugin:window|set_size', { label: 'main' })),
    ];)JS");
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0], (json{{"err", "Command plugin:window|set_title not allowed by ACL"}}));
  EXPECT_EQ(r[1], (json{{"err", "Command plugin:window|center not allowed by ACL"}}));
  EXPECT_EQ(r[2], (json{{"err", "Command plugin:log|log not allowed by ACL"}}));
  EXPECT_EQ(r[3], (json{{"err", "Command set_everything not found"}}));
  EXPECT_NE(r[4].value("err", "").find("invalid args `event`"), std::string::npos);
  // A NUL inside the name reaches the page whole.
  const char nul[] = "Command plugin:window|set\0_title not allowed by ACL";
  EXPECT_EQ(r[5], (json{{"err", std::string(nul, sizeof nul - 1)}}));
  EXPECT_EQ(r[6], (json{{"err", "invalid args `value` for command `set_size`: command set_size missing required key value"}}));
  json after = app_->window("main");
  for (const char* k : {"x", "y", "width", "height", "mapped"}) EXPECT_EQ(after[k], before[k]) << k;
  EXPECT_EQ(after["title"], "PurrBox");
}

TEST_F(Bridge, ForeignFramesAndNavigationsGetNothing) {
  // A frame sees neither the global nor the message handler.
  json frame = run("main", R"JS(
    const f = document.createElement('iframe');
    f.srcdoc = '<p>x</p>';
    document.body.appendChild(f);
    await new Promise((r) => f.addEventListener('load', r));
    const w = f.contentWindow;
    const r = [typeof w.__PURRBOX_SHELL__, !!(w.webkit && w.webkit.messageHandlers && w.webkit.messageHandlers.purrbox),
               !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.purrbox)];
    f.remove();
    return r;)JS");
  EXPECT_EQ(frame, (json{"undefined", false, false}));
  // Navigating the top document away from the local origin is refused.
  run("main", "location.href = 'http://127.0.0.1:9/'; return 1");
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(run("main", "return location.origin"), "purrbox://localhost");
  EXPECT_EQ(run("main", "return typeof shell"), "object");
}

}  // namespace
}  // namespace purrbox::e2e
