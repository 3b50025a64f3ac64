// The fake back end (frontend/test-server) on the server origin compiled into the web app, for the
// end-to-end tests that need a server. Nothing else may hold that port: a demo back end there
// would answer the tests' requests with its own world. scripts/test.sh builds with an origin of
// its own, so a demo on the default one does not stand in the way.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <memory>
#include <string>

#include "src/tests/program_runner.h"

namespace purrbox::testing {

// This build's origin (PURRBOX_API_BASE): its port when it is a local one, else 0.
inline constexpr int kAppServerPort = PURRBOX_APP_SERVER_PORT;
inline const std::string kAppServerOrigin = PURRBOX_API_BASE;

inline std::string app_server_taken() {
  return "port " + std::to_string(kAppServerPort) + " is in use: stop the demo back end or whatever holds it";
}

// A connection to 127.0.0.1:port, or -1.
inline int connect_local(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  ::close(fd);
  return -1;
}

inline bool port_taken(int port) {
  const int fd = connect_local(port);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

// The status line of a plain GET on 127.0.0.1 ("" when nothing answers).
inline std::string local_status_line(int port, const std::string& path) {
  const int fd = connect_local(port);
  std::string line;
  if (fd < 0) return line;
  const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\r' && c != '\n') line += c;
  }
  ::close(fd);
  return line;
}

// The status line of a POST of a JSON body on 127.0.0.1 ("" when nothing answers).
inline std::string local_post_status_line(int port, const std::string& path, const std::string& body) {
  const int fd = connect_local(port);
  std::string line;
  if (fd < 0) return line;
  const std::string request = "POST " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
                              "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\r' && c != '\n') line += c;
  }
  ::close(fd);
  return line;
}

class FakeBackend {
 public:
  // Starts the given world; error() says why when it is not serving.
  explicit FakeBackend(const std::string& seed = "test", std::chrono::milliseconds timeout = 60s) {
    if (kAppServerPort == 0) {
      error_ = "this build's server origin " + kAppServerOrigin + " is not http://127.0.0.1:<port>: the fake back end cannot stand in for it";
      return;
    }
    if (port_taken(kAppServerPort)) {
      error_ = app_server_taken();
      return;
    }
    process_ = std::make_unique<RunningApp>(
        "/usr/bin/env",
        std::vector<std::string>{"node", std::string(PURRBOX_FRONTEND_DIR) + "/test-server/main.mjs", "--port",
                                 std::to_string(kAppServerPort), "--seed", seed},
        std::map<std::string, std::string>{}, false);
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (!process_->alive()) {
        error_ = "the fake back end ended: " + process_->stderr_text();
        return;
      }
      // Ours answers its control API; anything else that took the port meanwhile does not.
      if (local_status_line(kAppServerPort, "/__control/state").find(" 200") != std::string::npos) return;
      std::this_thread::sleep_for(100ms);
    }
    error_ = "the fake back end did not listen on " + kAppServerOrigin + " within the time: " + process_->stderr_text();
  }
  const std::string& error() const { return error_; }
  // Serves a one-colour PNG of width × height pixels at `path` (under /static/), until the next
  // reset (`pattern` "lines": thin slanted lines on a clear ground); "" when done, else the
  // control API's status line.
  std::string plant_picture(const std::string& path, int width, int height, const std::string& pattern = "") {
    nlohmann::json spec{{"path", path}, {"width", width}, {"height", height}};
    if (!pattern.empty()) spec["pattern"] = pattern;
    const std::string body = spec.dump();
    std::string status = local_post_status_line(kAppServerPort, "/__control/pictures", body);
    return status.find(" 200") != std::string::npos ? "" : "no picture planted at " + path + ": " + status;
  }

 private:
  std::unique_ptr<RunningApp> process_;
  std::string error_;
};

}  // namespace purrbox::testing
