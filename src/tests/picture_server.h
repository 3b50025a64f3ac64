// A picture server of a test's own on 127.0.0.1 (a free port): every GET is answered with a
// one-colour PNG of width × height pixels, a colour of its own per address, so that no two
// addresses share a decoded picture. The file is small (its pixels are one palette index, deflated
// once); decoded it is width × height × 4 bytes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace purrbox::testing {

class PictureServer {
 public:
  PictureServer(int width, int height) {
    idat_ = deflated_rows(width, height);
    header_ = {0, 0, 0, 0, 0, 0, 0, 0, 8, 3, 0, 0, 0};  // 8-bit palette
    for (int i = 0; i < 4; ++i) {
      header_[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
      header_[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 64) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      error_ = "the picture server could not listen";
      return;
    }
    port_ = ntohs(addr.sin_port);
    accept_ = std::thread([this] { serve(); });
  }
  PictureServer(const PictureServer&) = delete;
  PictureServer& operator=(const PictureServer&) = delete;
  ~PictureServer() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (accept_.joinable()) accept_.join();
    {
      // Connections the engine keeps open end here.
      std::lock_guard lock(mutex_);
      for (int client : clients_) ::shutdown(client, SHUT_RDWR);
    }
    for (auto& t : workers_) t.join();
    for (int client : clients_) ::close(client);
  }
  const std::string& error() const { return error_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // How many times each path was asked for, and the distinct paths.
  int requests() const { return requests_; }
  std::set<std::string> paths() const {
    std::lock_guard lock(mutex_);
    return paths_;
  }
  // The colour (0xRRGGBB) served at a path (its query included).
  static std::uint32_t colour_of(const std::string& path) {
    const std::uint32_t h = static_cast<std::uint32_t>(std::hash<std::string>{}(path));
    // Mid-tones: never the cards' white or the page's cream.
    return 0x202020u + (h & 0x9f9f9fu);
  }

 private:
  static std::vector<std::uint8_t> deflated_rows(int width, int height) {
    std::vector<std::uint8_t> rows(static_cast<size_t>(width + 1) * height, 0);
    uLongf size = compressBound(rows.size());
    std::vector<std::uint8_t> out(size);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE);
    z.next_in = rows.data();
    z.avail_in = static_cast<uInt>(rows.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
  }
  static void chunk(std::string& png, const char* type, const std::vector<std::uint8_t>& data) {
    const std::uint32_t n = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) png += static_cast<char>(n >> (24 - 8 * i));
    std::string body(type, 4);
    body.append(reinterpret_cast<const char*>(data.data()), data.size());
    png += body;
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    for (int i = 0; i < 4; ++i) png += static_cast<char>(crc >> (24 - 8 * i));
  }
  std::string png_for(const std::string& path) const {
    const std::uint32_t c = colour_of(path);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header_);
    chunk(png, "PLTE", {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
    chunk(png, "IDAT", idat_);
    chunk(png, "IEND", {});
    return png;
  }
  void serve() {
    while (!stopping_) {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) {
        if (stopping_) return;
        continue;
      }
      {
        std::lock_guard lock(mutex_);
        clients_.push_back(client);
      }
      workers_.emplace_back([this, client] { answer(client); });
    }
  }
  void answer(int client) {
    // Keep-alive: the engine sends several requests on one connection.
    std::string in;
    char buf[4096];
    for (;;) {
      size_t end;
      while ((end = in.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::read(client, buf, sizeof buf);
        if (n <= 0) return;
        in.append(buf, static_cast<size_t>(n));
      }
      const std::string head = in.substr(0, end);
      in.erase(0, end + 4);
      const size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
      const std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1);
      {
        std::lock_guard lock(mutex_);
        paths_.insert(path);
      }
      ++requests_;
      const std::string body = png_for(path);
      const std::string out = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\nCache-Control: public, max-age=3600\r\n\r\n" + body;
      if (::send(client, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) return;
    }
  }

  std::vector<std::uint8_t> idat_, header_;
  int fd_ = -1;
  int port_ = 0;
  std::string error_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  mutable std::mutex mutex_;
  std::set<std::string> paths_;
  std::vector<int> clients_;  // closed when the server ends
  std::thread accept_;
  std::vector<std::thread> workers_;
};

}  // namespace purrbox::testing
