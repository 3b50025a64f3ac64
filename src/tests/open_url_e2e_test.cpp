// A web address a page opens in a new window goes to the desktop's default handler (through
// GIO, as the run's own XDG folders register it), only from a click and only for http(s); the
// shell never opens a window of its own for it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "src/tests/e2e_support.h"

namespace purrbox::e2e {
namespace {

int sh(const std::string& command) { return std::system(command.c_str()); }

std::string read_text(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class OpenUrl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "needs the test display (scripts/with-display.sh)";
    if (sh("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "needs xdotool";
    char tmpl[] = "/tmp/purrbox-open-url-e2e-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    std::filesystem::create_directories(root_ / "config");
    std::filesystem::create_directories(root_ / "data" / "applications");
    // The run's own browser: writes each address it is given to a file.
    auto handler = root_ / "handler.sh";
    std::ofstream(handler) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened().string() << "'\n";
    ::chmod(handler.c_str(), 0700);
    std::ofstream(root_ / "data" / "applications" / "purrbox-test-open.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test opener\nNoDisplay=true\nExec=" << handler.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/file;text/plain;\n";
    std::ofstream(root_ / "config" / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/http=purrbox-test-open.desktop\n"
           "x-scheme-handler/https=purrbox-test-open.desktop\nx-scheme-handler/file=purrbox-test-open.desktop\n"
           "text/plain=purrbox-test-open.desktop\n";
  }
  void TearDown() override {
    app_.reset();
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  std::filesystem::path opened() const { return root_ / "opened.txt"; }
  json run(const std::string& label, const std::string& body) {
    json r = app_->eval(label, body);
    EXPECT_TRUE(r.value("ok", false)) << r.dump();
    return r.value("value", json());
  }
  json window(const std::string& label) {
    json list = app_->call({{"op", "windows"}}).value("windows", json::array());
    for (const auto& w : list)
      if (w.value("label", "") == label) return w;
    return json();
  }
  template <class Pred>
  bool wait(Pred pred, std::chrono::milliseconds timeout = 20s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (pred()) return true;
      std::this_thread::sleep_for(100ms);
    }
    return pred();
  }

  std::filesystem::path root_;
  std::unique_ptr<RunningApp> app_;
};

TEST_F(OpenUrl, AClickedHttpsAddressReachesTheDesktopHandlerAndNothingElseOpens) {
  app_ = std::make_unique<RunningApp>(
      PURRBOX_EXE, std::vector<std::string>{},
      std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (root_ / "config").string()},
                                         {"XDG_DATA_HOME", (root_ / "data").string()}});
  ASSERT_TRUE(app_->wait_pages()) << app_->stderr_text();
  ASSERT_TRUE(app_->call({{"op", "show"}, {"label", "preference"}}).value("ok", false));
  ASSERT_TRUE(wait([&] { return window("preference").value("mapped", false); })) << window("preference").dump();

  // Three buttons over the page, each opening its address as the update dialog does.
  run("preference", R"JS(
    const urls = ['javascript:document.title="hijacked"', 'file:///etc/hostname', 'https://x.test/a.exe?b=1'];
    urls.forEach((url, i) => {
      const b = document.createElement('button');
      b.id = 'open-' + i;
      b.textContent = 'open ' + i;
      b.style.cssText = `position:fixed;left:${300 + i * 120}px;top:300px;width:100px;height:40px;z-index:99999`;
      b.onclick = () => window.open(url, '_blank', 'noopener,noreferrer');
      document.body.appendChild(b);
    });
    return true;)JS");

  json pref = window("preference");
  int left = pref.value("x", 0), top = pref.value("y", 0);
  for (int i = 0; i < 3; ++i) {
    int x = left + 300 + i * 120 + 50, y = top + 300 + 20;
    sh("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  ASSERT_TRUE(wait([&] { return read_text(opened()).find("https://x.test/a.exe?b=1") != std::string::npos; }))
      << "the handler got: " << read_text(opened()) << "\n" << app_->stderr_text();
  // The https click came last; a launch of the other two would have started before it. Give a
  // stray one the time to write before reading what arrived.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(read_text(opened()), "https://x.test/a.exe?b=1\n");
  EXPECT_NE(run("preference", "return document.title;").get<std::string>(), "hijacked");
  EXPECT_EQ(app_->call({{"op", "windows"}}).value("windows", json::array()).size(), 2u);
}

}  // namespace
}  // namespace purrbox::e2e
