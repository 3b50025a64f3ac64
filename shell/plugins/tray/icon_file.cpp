/*
 * Manages the folder of PNG icon files and writes each image there under a new name. One routine
 * picks the folder's path, another creates it, and a sweep deletes files whose names carry the
 * process id of a process that has ended. The same ownership and permission rules are applied
 * twice: to the path when a folder is checked, and again to the opened descriptor just before a
 * file is created in it. Failures while checking or writing come back as results with a message;
 * preparing and sweeping report nothing.
 */
#include "shell/plugins/tray/icon_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace purrbox::shell::tray {

namespace {

// Names taken by someone else are passed over, a few only: a folder full of them is not ours.
constexpr int kNamesTried = 16;

}  // namespace

// Returns the rest of a sentence that the callers start with the folder's path; an empty string
// means accepted. Mode 0755 passes, 0775 does not.
std::string folder_refusal(const struct stat& st, uid_t user) {
  if (!S_ISDIR(st.st_mode)) return "is not a folder";
  if (st.st_uid != user) return "belongs to another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "may be written by other users";
  return "";
}

Status check_icon_folder(const std::string& dir) {
  struct stat st {};
  // stat follows a symlink, so a link to a folder is judged by its target.
  if (::stat(dir.c_str(), &st) != 0) {
    // Nothing is made along a page's path: a folder there could stand where a file of the user's
    // belongs (~/.ssh/authorized_keys).
    if (errno == ENOENT) return Status::failure("the icon folder " + dir + " does not exist");
    return Status::failure("the icon folder " + dir + " cannot be used: " + std::strerror(errno));
  }
  if (std::string why = folder_refusal(st, ::getuid()); !why.empty())
    return Status::failure("the icon folder " + dir + " " + why);
  return {};
}

std::string default_icon_dir() {
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) return std::string(run) + "/purrbox";
  // Remembered for the life of the process: mkdtemp makes a different name each time, and later
  // calls must return the same folder.
  static std::string chosen;
  if (!chosen.empty()) return chosen;
  const char* tmp = std::getenv("TMPDIR");
  const std::string tmpdir = tmp && *tmp ? tmp : "/tmp";
  std::string dir = tmpdir + "/purrbox-" + std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  struct stat st {};
  // The mkdir result is not needed, since the folder may remain from an earlier run. lstat does
  // not follow links, so a symlink under this predictable name is turned down and a random name
  // tried.
  if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
    chosen = dir;
  } else {
    std::string fresh = tmpdir + "/purrbox-XXXXXX";
    chosen = ::mkdtemp(fresh.data()) ? fresh : dir;
  }
  return chosen;
}

// Errors are dropped here; a folder that could not be made shows up when it is checked or opened.
// An existing folder keeps its mode.
void prepare_icon_dir(const std::string& dir) {
  std::filesystem::path path(dir);
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  ::mkdir(dir.c_str(), 0700);
}

// Runs once per process for each spelling of dir. A stem ending in "-4321-7" yields pid 4321 and
// serial 7.
void sweep_stale_icons(const std::string& dir) {
  static std::vector<std::string> swept;
  if (std::find(swept.begin(), swept.end(), dir) != swept.end()) return;
  swept.push_back(dir);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    if (!name.starts_with(kIconFilePrefix) || e.path().extension() != ".png") continue;
    std::string stem = e.path().stem().string();
    auto last = stem.rfind('-');
    if (last == std::string::npos || last + 1 == stem.size()) continue;
    if (stem.find_first_not_of("0123456789", last + 1) != std::string::npos) continue;
    auto before = stem.rfind('-', last - 1);
    if (before == std::string::npos || before < kIconFilePrefix.size()) continue;
    std::string pid = stem.substr(before + 1, last - before - 1);
    // Nine digits at most keep the number within a 32-bit pid_t.
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
    pid_t p = static_cast<pid_t>(std::stol(pid));
    // Signal 0 only tests for existence. EPERM means the process is alive under another user, so
    // only ESRCH deletes.
    if (p != ::getpid() && ::kill(p, 0) != 0 && errno == ESRCH) std::filesystem::remove(e.path(), ec);
  }
}

// serial is the caller's counter and advances with every name tried, so a taken name is not tried
// again.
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
    // O_EXCL makes an existing name, even a dangling symlink, fail with EEXIST instead of being
    // opened.
    const int fd = ::openat(dfd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      const int err = errno;
      ::close(dfd);
      return R::failure("cannot create " + dir + "/" + name + ": " + std::strerror(err));
    }
    std::size_t done = 0;
    // write may accept only part of the data, so the loop continues from done.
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

}  // namespace purrbox::shell::tray
