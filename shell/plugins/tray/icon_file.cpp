#include "shell/plugins/tray/icon_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace purrbox::shell::tray_files {

namespace {

// Names taken by someone else are passed over, a few only: a folder full of them is not ours.
constexpr int kNamesTried = 16;

}  // namespace

std::string folder_refusal(const struct stat& st, uid_t user) {
  if (!S_ISDIR(st.st_mode)) return "is not a folder";
  if (st.st_uid != user) return "belongs to another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "may be written by other users";
  return "";
}

Status check_icon_folder(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return Status::failure("the icon folder " + dir + " cannot be used: " + std::strerror(errno));
  }
  if (std::string why = folder_refusal(st, ::getuid()); !why.empty())
    return Status::failure("the icon folder " + dir + " " + why);
  return {};
}

Result<std::string> create_icon_file(const std::string& dir, const std::string& prefix, std::uint64_t& serial,
                                     std::string_view png) {
  using R = Result<std::string>;
  // Everything below goes through this descriptor: the folder checked is the folder written.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return R::failure("cannot open the icon folder " + dir + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(dfd, &st) != 0) {
    const int err = errno;
    ::close(dfd);
    return R::failure("cannot open the icon folder " + dir + ": " + std::strerror(err));
  }
  if (std::string why = folder_refusal(st, ::getuid()); !why.empty()) {
    ::close(dfd);
    return R::failure("the icon folder " + dir + " " + why);
  }
  for (int tries = 0; tries < kNamesTried; ++tries) {
    const std::string name = prefix + std::to_string(++serial) + ".png";
    const int fd = ::openat(dfd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      const int err = errno;
      ::close(dfd);
      return R::failure("cannot create " + dir + "/" + name + ": " + std::strerror(err));
    }
    std::size_t done = 0;
    while (done < png.size()) {
      const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    const int err = errno;
    const bool written = ::close(fd) == 0 && done == png.size();
    if (!written) {
      ::unlinkat(dfd, name.c_str(), 0);
      ::close(dfd);
      return R::failure("cannot write " + dir + "/" + name + ": " + std::strerror(err));
    }
    ::close(dfd);
    return dir + "/" + name;
  }
  ::close(dfd);
  return R::failure("cannot create an icon file in " + dir + ": every name tried is taken");
}

}  // namespace purrbox::shell::tray_files
