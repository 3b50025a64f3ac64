/*
 * Checks how events get from one page to another: broadcasts, events for a single window, the end
 * of a listener, and events that wait for a page still coming up. The fixture calls the event
 * commands as a page would and reads what the backend recorded as delivered to each window. The
 * rules for waiting events are then tested on HeldEvents directly, with the time passed in, so
 * that no test has to sleep.
 */
#include <gtest/gtest.h>

#include <functional>

#include "shell/tests/fixture/test_app.h"
#include "shell/core/shell.h"
#include "shell/headless/headless_backend.h"
#include "shell/plugins/builtin.h"

namespace purrbox::shell {
namespace {

class EventsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<HeadlessBackend>();
    backend_ = backend.get();
    shell_ = ShellBuilder().builtins(builtin_plugins()).build(testing::test_app_context(), std::move(backend));
    shell_->run();
  }
  // Returns the answer as raw JSON text, or the error after "err:". The callback writes to a local
  // by reference, so the command has to answer before page_message returns.
  std::string call(const std::string& label, const Json& msg) {
    std::string out;
    shell_->page_message(label, true, msg.dump(), Reply([&](bool ok, std::string t) { out = (ok ? "" : "err:") + t; }));
    return out;
  }
  // `handler` is the page's callback number, which comes back as "cb" in each delivery. The
  // returned text is the listener's id, the number unlisten expects as `eventId`.
  std::string listen(const std::string& label, const std::string& event, const Json& target, int handler) {
    return call(label, {{"cmd", "plugin:event|listen"},
                        {"args", {{"event", event}, {"target", target}, {"handler", handler}}}});
  }
  // Nothing clears this list during a test, so the sizes checked below are totals since SetUp.
  std::vector<std::string>& got(const std::string& label) { return backend_->delivered[label]; }

  HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<Shell> shell_;
};

// As a listener's target this sets no filter, but it does not let a page overhear others: an
// emit_to for "preference" passes by the listener with this target in "main".
const Json kAny = {{"kind", "Any"}};

TEST_F(EventsFixture, EmitReachesEveryWindowEmitToOnlyItsTarget) {
  std::string mainId = listen("main", "pet-settings-changed", kAny, 11);
  std::string prefId = listen("preference", "pet-settings-changed", kAny, 22);
  // Listens for a different event; the single delivery to "preference" below shows that it was not
  // called.
  listen("preference", "other", kAny, 33);
  EXPECT_EQ(call("main", {{"cmd", "plugin:event|emit"}, {"args", {{"event", "pet-settings-changed"}, {"payload", {{"a", 1}}}}}}),
            "null");
  ASSERT_EQ(got("main").size(), 1u);
  ASSERT_EQ(got("preference").size(), 1u);
  // The outer payload is what the callback receives, with event name and listener id; the inner
  // one is what the sender gave.
  EXPECT_EQ(Json::parse(got("main")[0]),
            (Json{{"cb", 11}, {"payload", {{"event", "pet-settings-changed"}, {"id", std::stoi(mainId)}, {"payload", {{"a", 1}}}}}}));
  EXPECT_EQ(Json::parse(got("preference")[0])["cb"], 22);

  call("main", {{"cmd", "plugin:event|emit_to"},
                {"args", {{"target", {{"kind", "AnyLabel"}, {"label", "preference"}}}, {"event", "pet-settings-changed"}, {"payload", 2}}}});
  EXPECT_EQ(got("main").size(), 1u);
  ASSERT_EQ(got("preference").size(), 2u);
  EXPECT_EQ(Json::parse(got("preference")[1])["payload"]["payload"], 2);

  // Unlisten, and listeners of a reloaded page are gone.
  call("preference", {{"cmd", "plugin:event|unlisten"}, {"args", {{"event", "pet-settings-changed"}, {"eventId", std::stoi(prefId)}}}});
  shell_->page_loading("main");
  // Neither window listens for this event any more, one after its reload and the other after
  // unlisten, so both totals stay as they were.
  call("main", {{"cmd", "plugin:event|emit"}, {"args", {{"event", "pet-settings-changed"}}}});
  EXPECT_EQ(got("main").size(), 1u);
  EXPECT_EQ(got("preference").size(), 2u);
}

TEST_F(EventsFixture, BadArgumentsAreRefused) {
  // rfind with position 0 tests whether the text starts with the given words.
  EXPECT_EQ(listen("main", "bad name!", kAny, 1).rfind("err:invalid args `event`", 0), 0u);
  EXPECT_EQ(listen("main", "x", Json{{"kind", "Nowhere"}}, 1), "err:invalid event target kind `Nowhere`");
  EXPECT_EQ(listen("main", "x", kAny, -1).rfind("err:invalid args `handler`", 0), 0u);
  // A page cannot unlisten another window's listener.
  std::string id = listen("main", "x", kAny, 5);
  // The answer is not looked at; the proof is that the next emit still reaches the listener in
  // "main".
  call("preference", {{"cmd", "plugin:event|unlisten"}, {"args", {{"event", "x"}, {"eventId", std::stoi(id)}}}});
  call("preference", {{"cmd", "plugin:event|emit"}, {"args", {{"event", "x"}}}});
  EXPECT_EQ(got("main").size(), 1u);
}

// Builds the message for an event meant for the one window `label`.
Json emit_to(const std::string& label, const std::string& event, const Json& payload) {
  return {{"cmd", "plugin:event|emit_to"},
          {"args", {{"target", {{"kind", "AnyLabel"}, {"label", label}}}, {"event", event}, {"payload", payload}}}};
}

// Events wait separately for each window and go, in the order they were sent, to the first
// listener whose event name and target both fit. A listener that does not fit leaves them waiting
// for the next.
TEST_F(EventsFixture, EventsAPageComingUpHasNotHeardWaitForItsFirstListener) {
  shell_->page_loading("preference");  // loading again: its listeners are gone
  listen("main", "pet-settings-changed", kAny, 1);
  call("main", emit_to("preference", "purrbox-open-feedback", 1));
  call("main", emit_to("preference", "purrbox-open-feedback", 2));
  call("main", {{"cmd", "plugin:event|emit"}, {"args", {{"event", "pet-settings-changed"}, {"payload", "s"}}}});
  call("main", emit_to("main", "for-main-only", 0));
  EXPECT_TRUE(got("preference").empty());
  EXPECT_EQ(got("main").size(), 1u);  // main heard the broadcast: nothing is held for it

  // A listener for another window's events does not take what was sent to this one.
  listen("preference", "purrbox-open-feedback", Json{{"kind", "AnyLabel"}, {"label", "main"}}, 40);
  EXPECT_TRUE(got("preference").empty());
  listen("preference", "purrbox-open-feedback", kAny, 41);
  ASSERT_EQ(got("preference").size(), 2u);
  EXPECT_EQ(Json::parse(got("preference")[0])["cb"], 41);
  EXPECT_EQ(Json::parse(got("preference")[0])["payload"]["payload"], 1);
  EXPECT_EQ(Json::parse(got("preference")[1])["payload"]["payload"], 2);
  // Taken once: a second listener gets only what comes next.
  listen("preference", "purrbox-open-feedback", kAny, 42);
  EXPECT_EQ(got("preference").size(), 2u);
  // The broadcast was waiting too. It was sent without a target, so it suits even a listener set
  // for the events of "main".
  listen("preference", "pet-settings-changed", Json{{"kind", "AnyLabel"}, {"label", "main"}}, 43);
  ASSERT_EQ(got("preference").size(), 3u);
  EXPECT_EQ(Json::parse(got("preference")[2])["payload"]["payload"], "s");
  // What was sent to main reaches no listener of the preference page.
  listen("preference", "for-main-only", kAny, 44);
  EXPECT_EQ(got("preference").size(), 3u);
  // Once heard, events go out as ever and nothing more is held.
  call("main", emit_to("preference", "purrbox-open-feedback", 3));
  // Three before, plus one for each of the two; listener 40 is set for the events of "main" and is
  // passed over again.
  EXPECT_EQ(got("preference").size(), 5u);  // listeners 41 and 42
}

// An event waits until a listener takes it, its window goes or the page has settled, which is
// kSettle after it was loaded. The end is exclusive: a listener that comes exactly at kSettle gets
// nothing. A reload before that point keeps the events for the new page, one at or after it comes
// too late to save them.
TEST(HeldEvents, DroppedOnceThePageHasSettledOrItsWindowIsGone) {
  using C = HeldEvents::Clock;
  const C::time_point t0 = C::now();
  // Belongs to window "w" and event "e", the same pair the cases hold under, so whatever is still
  // waiting fits it.
  const Listener hears{1, "e", EventTarget{}, Channel{"w", 1, 7}};
  struct Case {
    const char* name;
    std::function<void(HeldEvents&)> after_hold;  // the page was loaded at t0
    C::duration listened;                         // when the listener comes, after t0
    std::size_t taken;
  } cases[] = {
      {"listens while settling", [](HeldEvents&) {}, std::chrono::seconds(9), 1},
      {"listens after settling", [](HeldEvents&) {}, HeldEvents::kSettle, 0},
      {"window gone", [](HeldEvents& h) { h.window_gone("w"); }, std::chrono::seconds(1), 0},
      {"reloaded before settling", [&](HeldEvents& h) { h.page_loading("w", t0 + std::chrono::seconds(1)); },
       std::chrono::seconds(30), 1},
      {"reloaded after settling",
       [&](HeldEvents& h) { h.page_loading("w", t0 + HeldEvents::kSettle); }, HeldEvents::kSettle + std::chrono::seconds(1),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, so that no page state or event carries over.
    HeldEvents h;
    EXPECT_TRUE(h.coming_up("w", t0));  // never loaded yet
    h.page_loaded("w", t0);
    // The null stands for an event sent without a target, as a broadcast is.
    h.hold("w", "e", nullptr, 1);
    c.after_hold(h);
    EXPECT_EQ(h.take(hears, t0 + c.listened).size(), c.taken);
  }
  // This page is never reported as loaded, so settling plays no part and only the limit on the
  // number of events applies.
  HeldEvents bounded;
  for (int i = 0; i < 100; ++i) bounded.hold("w", "e", nullptr, i);
  std::vector<Json> kept = bounded.take(hears, t0);
  ASSERT_EQ(kept.size(), HeldEvents::kMaxPerWindow);
  // The payloads run from 0 to 99, so with the oldest dropped the first one left is 100 minus the
  // limit. The cast keeps the subtraction in signed numbers.
  EXPECT_EQ(kept.front(), 100 - static_cast<int>(HeldEvents::kMaxPerWindow));  // the newest kept
}

}  // namespace
}  // namespace purrbox::shell
