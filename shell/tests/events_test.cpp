#include <gtest/gtest.h>

#include "config/app_context.h"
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
    shell_ = ShellBuilder().builtins(builtin_plugins()).build(build_context(AssetManifest{}), std::move(backend));
    shell_->run();
  }
  std::string call(const std::string& label, const Json& msg) {
    std::string out;
    shell_->page_message(label, true, msg.dump(), Reply([&](bool ok, std::string t) { out = (ok ? "" : "err:") + t; }));
    return out;
  }
  std::string listen(const std::string& label, const std::string& event, const Json& target, int handler) {
    return call(label, {{"cmd", "plugin:event|listen"},
                        {"args", {{"event", event}, {"target", target}, {"handler", handler}}}});
  }
  std::vector<std::string>& got(const std::string& label) { return backend_->delivered[label]; }

  HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<Shell> shell_;
};

const Json kAny = {{"kind", "Any"}};

TEST_F(EventsFixture, EmitReachesEveryWindowEmitToOnlyItsTarget) {
  std::string mainId = listen("main", "pet-settings-changed", kAny, 11);
  std::string prefId = listen("preference", "pet-settings-changed", kAny, 22);
  listen("preference", "other", kAny, 33);
  EXPECT_EQ(call("main", {{"cmd", "plugin:event|emit"}, {"args", {{"event", "pet-settings-changed"}, {"payload", {{"a", 1}}}}}}),
            "null");
  ASSERT_EQ(got("main").size(), 1u);
  ASSERT_EQ(got("preference").size(), 1u);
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
  call("main", {{"cmd", "plugin:event|emit"}, {"args", {{"event", "pet-settings-changed"}}}});
  EXPECT_EQ(got("main").size(), 1u);
  EXPECT_EQ(got("preference").size(), 2u);
}

TEST_F(EventsFixture, BadArgumentsAreRefused) {
  EXPECT_EQ(listen("main", "bad name!", kAny, 1).rfind("err:invalid args `event`", 0), 0u);
  EXPECT_EQ(listen("main", "x", Json{{"kind", "Nowhere"}}, 1), "err:invalid event target kind `Nowhere`");
  EXPECT_EQ(listen("main", "x", kAny, -1).rfind("err:invalid args `handler`", 0), 0u);
  // A page cannot unlisten another window's listener.
  std::string id = listen("main", "x", kAny, 5);
  call("preference", {{"cmd", "plugin:event|unlisten"}, {"args", {{"event", "x"}, {"eventId", std::stoi(id)}}}});
  call("preference", {{"cmd", "plugin:event|emit"}, {"args", {{"event", "x"}}}});
  EXPECT_EQ(got("main").size(), 1u);
}

}  // namespace
}  // namespace purrbox::shell
