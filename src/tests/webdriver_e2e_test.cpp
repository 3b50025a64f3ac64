// WebKitWebDriver drives the real program once automation is switched on (PURRBOX_AUTOMATION=1 on
// the driver, which hands its environment to the program it starts).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "src/tests/e2e_support.h"

namespace purrbox::e2e {
namespace {

// One HTTP/1.1 request with a JSON body to 127.0.0.1:port; the answer's JSON body.
json http(int port, const std::string& method, const std::string& path, const json& body = nullptr) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return json();
  }
  std::string text = body.is_null() ? "" : body.dump();
  std::string req = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    "Content-Type: application/json\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text;
  ::write(fd, req.data(), req.size());
  std::string resp;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) resp.append(buf, static_cast<size_t>(n));
  ::close(fd);
  auto at = resp.find("\r\n\r\n");
  return at == std::string::npos ? json() : json::parse(resp.substr(at + 4), nullptr, false);
}

// The driver starts the program itself.
class WebDriver : public AppTest {};

TEST_F(WebDriver, DrivesTheProgramAndItsBridge) {
  if (::access("/usr/bin/WebKitWebDriver", X_OK) != 0) GTEST_SKIP() << "WebKitWebDriver is not installed";
  const int port = 4300 + ::getpid() % 1000;
  // In a process group of its own with fresh XDG folders: ending it ends the program it started,
  // which would otherwise sit on the display above the cats of the tests after this one.
  RunningApp driver("/usr/bin/WebKitWebDriver", {"--port=" + std::to_string(port)}, {{"PURRBOX_AUTOMATION", "1"}},
                    /*control=*/false);
  json status;
  for (int i = 0; i < 100 && status.is_null(); ++i) {
    std::this_thread::sleep_for(50ms);
    status = http(port, "GET", "/status");
  }
  json session = http(port, "POST", "/session",
                      {{"capabilities", {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", PURRBOX_EXE}, {"args", json::array()}}}}}}}});
  std::string sid = session["value"].value("sessionId", "");
  EXPECT_FALSE(sid.empty()) << session.dump();
  if (!sid.empty()) {
    EXPECT_EQ(session["value"]["capabilities"].value("browserName", ""), "purrbox");
    EXPECT_EQ(http(port, "GET", "/session/" + sid + "/url")["value"], "purrbox://localhost/");
    json r = http(port, "POST", "/session/" + sid + "/execute/async",
                  {{"script", "const done = arguments[0]; const s = window.__PURRBOX_SHELL__;"
                              "s.invoke('plugin:event|emit', {event: 'x'}).then((v) => done([s.label, v]), (e) => done(String(e)));"},
                   {"args", json::array()}});
    EXPECT_EQ(r["value"], json::array({"main", nullptr}));
    EXPECT_EQ(http(port, "GET", "/session/" + sid + "/window/handles")["value"].size(), 2u);
    http(port, "DELETE", "/session/" + sid);
  }
}

}  // namespace
}  // namespace purrbox::e2e
