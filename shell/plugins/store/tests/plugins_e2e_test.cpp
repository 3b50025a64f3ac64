// The store, launch-at-login and process commands in the real program: both windows on one store,
// the timed save on the main loop, the save at exit, and the autostart entry of this executable.
#include <gtest/gtest.h>

#include "shell/plugins/autostart/autostart.h"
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

// One request on the control socket over a fresh connection (the harness keeps the one it made to
// the process before it re-executed itself).
json control(const std::string& socket_path, const json& request) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket_path.c_str());
  std::string answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    const std::string line = request.dump() + "\n";
    if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
      char c;
      while (::read(fd, &c, 1) == 1 && c != '\n') answer += c;
    }
  }
  ::close(fd);
  return json::parse(answer, nullptr, false);
}

TEST_F(PluginsE2E, RestartSavesThenStartsTheProgramAgain) {
  app_->eval("preference", std::string(kHelpers) + R"JS(
    const rid = await shell.invoke('plugin:store|load', { path: 'r.json', options: { autoSave: false } });
    await shell.invoke('plugin:store|set', { rid, key: 'k', value: 'before' });
    window.__beforeRestart = true;
    shell.invoke('plugin:process|restart', {});
    return null;)JS");
  const std::string sock = app_->dir() + "/control.sock";
  // The same process, started again: its pages come back and read what was saved on the way out.
  json got;
  for (int i = 0; i < 200 && !got.is_array(); ++i) {
    std::this_thread::sleep_for(100ms);
    json r = control(sock, {{"op", "eval"}, {"label", "preference"}, {"script", std::string(kHelpers) + R"JS(
      if (typeof window.__PURRBOX_SHELL__ !== 'object' || window.__beforeRestart) return null;
      const rid = await shell.invoke('plugin:store|load', { path: 'r.json' });
      return await shell.invoke('plugin:store|get', { rid, key: 'k' });)JS"}});
    if (r.is_object() && r.value("ok", false)) got = r.value("value", json());
    ASSERT_TRUE(app_->alive()) << app_->stderr_text();
  }
  EXPECT_EQ(got, json::parse(R"(["before",true])")) << app_->stderr_text();
  EXPECT_TRUE(app_->alive());
  EXPECT_EQ(file("r.json"), json::parse(R"({"k":"before"})"));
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
  EXPECT_NE(text.find("\nExec=" + purrbox::shell::autostart::quote_exec_argument(exe) + "\n"), std::string::npos) << text;
  EXPECT_EQ(run("preference", R"JS(
    await shell.invoke('plugin:autostart|disable');
    return [await shell.invoke('plugin:autostart|is_enabled'),
            await settle(shell.invoke('plugin:autostart|disable'))];)JS")[0],
            false);
}

}  // namespace
}  // namespace purrbox::e2e
