/*
 * Follows a page's message from raw text to settled reply: the shape of the message, the checks it
 * passes before a command runs, and the ways a command can answer. The fixture's shell has the
 * builtin plugins plus a probe whose replies the test controls. send() hands back a string that is
 * filled when the reply settles, so a test can look at it both before and after.
 */
#include <gtest/gtest.h>

#include "shell/tests/fixture/test_app.h"
#include "shell/bridge/message.h"
#include "shell/core/shell.h"
#include "shell/headless/headless_backend.h"
#include "shell/plugins/builtin.h"

namespace purrbox::shell {
namespace {

// `args` may be left out and unknown keys are ignored, but `args` that are present must be an
// object, so even null is refused. The text has to be strict JSON in valid UTF-8, without
// comments, trailing commas or anything after the object.
TEST(PageMessage, StrictShape) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {R"({"cmd":"plugin:event|emit","args":{"event":"x"}})", true},
      {R"({"cmd":"plugin:event|emit"})", true},
      {R"({"cmd":"x","args":{},"extra":1})", true},
      {R"({"cmd":1})", false},
      {R"({"args":{}})", false},
      {R"({"cmd":"x","args":[]})", false},
      {R"({"cmd":"x","args":null})", false},
      {R"(["cmd"])", false},
      {R"("cmd")", false},
      {R"({"cmd":"x"} trailing)", false},
      {R"({"cmd":"x",})", false},
      {R"({'cmd':'x'})", false},
      {R"({"cmd":"x" /* c */})", false},
      {"{\"cmd\":\"\xff\"}", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_page_message(c.text).has_value(), c.ok) << c.text;
  // Well-formed JSON with 100 arrays inside each other, so it is the depth alone that gets it
  // refused.
  std::string deep = R"({"cmd":"x","args":{"a":)" + std::string(100, '[') + std::string(100, ']') + "}}";
  EXPECT_FALSE(parse_page_message(deep));
}

// A shell on the headless backend with one extra plugin that answers now, later, or never.
class BridgeFixture : public ::testing::Test {
 protected:
  // Takes the name "store", whose commands the permission check lets "main" and "preference" call.
  // With another name the messages could be refused before they reach the probe.
  class Probe : public CommandPlugin {
   public:
    Probe() : CommandPlugin("store") {
      command("get", [](const Invocation& inv) -> Json { return Json{{"label", inv.label}, {"args", inv.args}}; });
      command("set", [](const Invocation&) -> Json { throw CommandError("nope"); });
      // Keeps a copy of the reply past the end of the handler, so that the test decides when it is
      // answered.
      async_command("save", [this](Invocation inv) { pending.push_back(inv.reply); });
      async_command("clear", [](Invocation) {});  // drops its reply
    }
    std::vector<Reply> pending;
  };

  void SetUp() override {
    auto backend = std::make_unique<HeadlessBackend>();
    backend_ = backend.get();
    auto probe = std::make_unique<Probe>();
    probe_ = probe.get();
    shell_ = ShellBuilder().builtins(builtin_plugins()).plugin(std::move(probe)).build(testing::test_app_context(), std::move(backend));
    shell_->run();
  }

  // The page's promise outcome: "ok:<json>" or "err:<text>", or "" while pending.
  std::shared_ptr<std::string> send(const std::string& label, const std::string& text, bool local = true) {
    // Shared with the callback because the reply may settle long after send() has returned; a
    // reference to a local would dangle by then.
    auto out = std::make_shared<std::string>();
    shell_->page_message(label, local, text, Reply([out](bool ok, std::string t) { *out = (ok ? "ok:" : "err:") + t; }));
    return out;
  }

  HeadlessBackend* backend_ = nullptr;
  Probe* probe_ = nullptr;
  std::unique_ptr<Shell> shell_;
};

// The first check that fails decides the text. Permission comes before the plugin lookup:
// "plugin:Store" is refused by the ACL, not reported as not found, while "autostart" passes the
// ACL and fails only because no such plugin is there. A page that is not local is refused even
// under a permitted label.
TEST_F(BridgeFixture, CheckOrderAndTexts) {
  struct Case {
    std::string label;
    bool local;
    std::string cmd;
    std::string expect;
  } cases[] = {
      {"main", true, "plugin:store|get", R"(ok:{"args":{"a":1},"label":"main"})"},
      {"preference", true, "plugin:store|get", R"(ok:{"args":{"a":1},"label":"preference"})"},
      {"other", true, "plugin:store|get", "err:Command plugin:store|get not allowed by ACL"},
      {"main", false, "plugin:store|get", "err:Command plugin:store|get not allowed by ACL"},
      {"main", true, "plugin:Store|get", "err:Command plugin:Store|get not allowed by ACL"},
      {"main", true, "plugin:window|set_title", "err:Command plugin:window|set_title not allowed by ACL"},
      {"main", true, "plugin:log|log", "err:Command plugin:log|log not allowed by ACL"},
      {"main", true, "plugin:autostart|enable", "err:plugin autostart not found"},
      {"main", true, "plugin:store|set", "err:nope"},
      {"main", true, "get_thing", "err:Command get_thing not found"},
  };
  for (const auto& c : cases) {
    auto r = send(c.label, R"({"cmd":")" + c.cmd + R"(","args":{"a":1}})", c.local);
    EXPECT_EQ(*r, c.expect) << c.label << " " << c.cmd;
  }
  EXPECT_EQ(*send("main", "{]"), "err:invalid message");
}

// Dropping the last copy of a reply settles it with an error, so the page's promise does not stay
// pending for ever.
TEST_F(BridgeFixture, LateAndDroppedRepliesStillSettle) {
  auto later = send("main", R"({"cmd":"plugin:store|save","args":{}})");
  EXPECT_EQ(*later, "");
  ASSERT_EQ(probe_->pending.size(), 1u);
  probe_->pending[0].resolve(Json(7));
  probe_->pending[0].resolve(Json(8));  // answered once only
  EXPECT_EQ(*later, "ok:7");
  EXPECT_EQ(*send("main", R"({"cmd":"plugin:store|clear"})"), "err:command was dropped");
}

}  // namespace
}  // namespace purrbox::shell
