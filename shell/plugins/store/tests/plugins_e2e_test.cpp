// The store, launch-at-login and process commands in the real program: both windows on one store,
// the timed save on the main loop, the save at exit, and the autostart entry of this executable.
#include <gtest/gtest.h>

#include "autostart.h"
#include "src/tests/e2e_support.h"

namespace purrbox::e2e {
namespace {

const char* kHelpers = R"JS(
  const shell = window.__PURRBOX_SHELL__;
  const settle = (p) => p.then((v) => ({ ok: v }), (e) => ({ err: String(e.message) }));
)JS";

class PluginsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "needs the test display (scripts/with-display.sh)";
    app_ = std::make_unique<RunningApp>(PURRBOX_EXE);
    ASSERT_TRUE(app_->wait_pages()) << app_->stderr_text();
  }
  json run(const std::string& label, const std::string& body) {
    json r = app_->eval(label, std::string(kHelpers) + body);
    EXPECT_TRUE(r.value("ok", false)) << r.dump();
    return r.value("value", json());
  }
  json file(const std::string& name) {
    std::ifstream in(app_->dir() + "/config/com.purrbox.desktop/" + name);
    if (!in) return json();
    return json::parse(in, nullptr, false);
  }
  std::unique_ptr<RunningApp> app_;
};

TEST_F(PluginsE2E, OneStoreForBothWindowsSavedByTimerAndAtExit) {
  run("main", R"JS(
    const rid = await shell.invoke('plugin:store|load', { path: 'e2e.json' });
    await shell.invoke('plugin:store|set', { rid, key: 'a', value: { n: 1 } });
    return rid;)JS");
  EXPECT_EQ(run("preference", R"JS(
    const rid = await shell.invoke('plugin:store|get_store', { path: 'e2e.json' });
    return await shell.invoke('plugin:store|get', { rid, key: 'a' });)JS"),
            json::parse(R"([{"n":1},true])"));
  // The timed save runs on the main loop, with no explicit save.
  json saved;
  for (int i = 0; i < 50 && saved.is_null(); ++i) {
    std::this_thread::sleep_for(50ms);
    saved = file("e2e.json");
  }
  EXPECT_EQ(saved, json::parse(R"({"a":{"n":1}})"));
  EXPECT_EQ(run("main", "return await settle(shell.invoke('plugin:store|load', { path: '../x.json' }))"),
            (json{{"err", "store path \"../x.json\" must not contain \"..\""}}));

  // A change made just before exit is saved by the exit handling. The process may end before the
  // script's answer comes back, so there is none to check.
  app_->eval("preference", std::string(kHelpers) + R"JS(
    const rid = await shell.invoke('plugin:store|load', { path: 'e2e.json', options: { autoSave: false } });
    await shell.invoke('plugin:store|set', { rid, key: 'b', value: 'late' });
    shell.invoke('plugin:process|exit', { code: 7 });
    return null;)JS");
  EXPECT_EQ(app_->wait_exit(10s), 7) << app_->stderr_text();
  EXPECT_EQ(file("e2e.json"), json::parse(R"({"a":{"n":1},"b":"late"})"));
}

TEST_F(PluginsE2E, LaunchAtLoginEntryStartsThisProgram) {
  EXPECT_EQ(run("preference", R"JS(
    const out = [await shell.invoke('plugin:autostart|is_enabled')];
    await shell.invoke('plugin:autostart|enable');
    out.push(await shell.invoke('plugin:autostart|is_enabled'));
    return out;)JS"),
            json::parse("[false,true]"));
  std::ifstream in(app_->dir() + "/config/autostart/PurrBox.desktop");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string exe = std::filesystem::canonical(PURRBOX_EXE).string();
  EXPECT_NE(text.find("\nExec=" + purrbox::autostart::quote_exec_argument(exe) + "\n"), std::string::npos) << text;
  EXPECT_EQ(run("preference", R"JS(
    await shell.invoke('plugin:autostart|disable');
    return [await shell.invoke('plugin:autostart|is_enabled'),
            await settle(shell.invoke('plugin:autostart|disable'))];)JS")[0],
            false);
}

}  // namespace
}  // namespace purrbox::e2e
