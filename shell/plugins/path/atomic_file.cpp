#include "shell/plugins/path/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "shell/plugins/path/base_dirs.h"

namespace purrbox::shell::path {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const fs::path& target, const std::string& what, int err) {
  throw PathError("cannot save " + target.string() + ": " + what + ": " + std::strerror(err));
}

fs::path folder_of(const fs::path& target) { return target.parent_path().empty() ? "." : target.parent_path(); }

// ".<name>.tmp-" and then mkostemp's six characters.
std::string temporary_prefix(const fs::path& target) { return "." + target.filename().string() + ".tmp-"; }
constexpr std::size_t kTemporarySuffix = 6;

fs::path journal_of(const fs::path& target) { return folder_of(target) / ("." + target.filename().string() + ".saving"); }

// A rename or an unlink is durable only once the folder itself is on disk.
void sync_folder(const fs::path& folder) {
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// What a replaced file keeps: its permission bits, owner and group.
struct Kept {
  mode_t mode;
  uid_t uid;
  gid_t gid;
};

// Writes data to a new temporary file beside target, flushed and closed, and gives its path.
std::string write_temporary(const fs::path& target, std::string_view data, const Kept* kept) {
  std::string tmp = (folder_of(target) / (temporary_prefix(target) + std::string(kTemporarySuffix, 'X'))).string();
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) fail(target, "creating a temporary file", errno);
  auto abandon = [&](const char* what) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    fail(target, what, err);
  };
  if (kept) {
    // Where this process may not give the file away (another user's), it becomes ours; a mode
    // that cannot be set leaves the file private. Neither stops the save.
    struct stat mine {};
    if (::fstat(fd, &mine) == 0 && (mine.st_uid != kept->uid || mine.st_gid != kept->gid)) {
      [[maybe_unused]] const bool given =
          ::fchown(fd, kept->uid, kept->gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), kept->gid) == 0;
    }
    // After the owner: giving a file away drops its set-id bits.
    [[maybe_unused]] const bool kept_mode = ::fchmod(fd, kept->mode & 07777) == 0;
  }
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon("writing");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) abandon("flushing");
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    fail(target, "closing", err);
  }
  return tmp;
}

void rename_over(const std::string& tmp, const fs::path& target) {
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    fail(target, "replacing the file", err);
  }
  sync_folder(folder_of(target));
}

// Writes data over the start of the open file, cuts what is left after it and flushes: 0, or
// the error.
int write_through(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::ftruncate(fd, static_cast<off_t>(data.size())) != 0) return errno;
  if (::fsync(fd) != 0) return errno;
  return 0;
}

}  // namespace

void write_file_atomically(const fs::path& target, std::string_view data) {
  std::error_code ec;
  fs::create_directories(folder_of(target), ec);
  if (ec) fail(target, "creating its folder", ec.value());
  rename_over(write_temporary(target, data, nullptr), target);
}

void rewrite_file(const fs::path& target, std::string_view data) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    write_file_atomically(target, data);
    return;
  }
  const fs::path journal = journal_of(target);
  struct stat js {};
  const bool unfinished = ::lstat(journal.c_str(), &js) == 0;
  if (st.st_nlink <= 1 && !unfinished) {
    const Kept kept{st.st_mode, st.st_uid, st.st_gid};
    rename_over(write_temporary(target, data, &kept), target);
    return;
  }
  // Opened first: a file this process may not write is refused before anything is made.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) fail(target, "opening it to write it through", errno);
  std::string tmp;
  try {
    tmp = write_temporary(target, data, nullptr);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // Whole and flushed before it gets the journal's name: a journal that is there is whole.
  if (::rename(tmp.c_str(), journal.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    ::close(fd);
    fail(target, "putting its journal in place", err);
  }
  sync_folder(folder_of(target));
  if (const int err = write_through(fd, data); err != 0) {
    ::close(fd);
    fail(target, "writing it through (the new content waits in " + journal.string() + ")", err);
  }
  if (::close(fd) != 0) fail(target, "closing it (the new content waits in " + journal.string() + ")", errno);
  // Once the file holds the new content the journal may go; should its deletion be lost, the
  // next open writes the same content through once more.
  ::unlink(journal.c_str());
}

std::optional<InterruptedRewrite> finish_interrupted_rewrite(const fs::path& target) {
  const fs::path journal = journal_of(target);
  // Only a journal of our own making: a plain file of this user, never a link.
  const int jfd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (jfd < 0) return std::nullopt;
  struct stat js {};
  if (::fstat(jfd, &js) != 0 || !S_ISREG(js.st_mode) || js.st_uid != ::geteuid()) {
    ::close(jfd);
    return std::nullopt;
  }
  InterruptedRewrite out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(jfd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(jfd);
      out.error = "cannot finish saving " + target.string() + ": reading " + journal.string() + ": " + std::strerror(err);
      return out;
    }
    if (n == 0) break;
    out.content.append(buf, static_cast<std::size_t>(n));
  }
  ::close(jfd);
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) {
      // The file itself was deleted since: it stays so.
      ::unlink(journal.c_str());
      return std::nullopt;
    }
    out.error = "cannot finish saving " + target.string() + ": " + std::strerror(err);
    return out;
  }
  const int err = write_through(fd, out.content);
  if (::close(fd) != 0 && err == 0) {
    out.error = "cannot finish saving " + target.string() + ": " + std::strerror(errno);
    return out;
  }
  if (err != 0) {
    out.error = "cannot finish saving " + target.string() + ": " + std::strerror(err);
    return out;
  }
  ::unlink(journal.c_str());
  return out;
}

void remove_stale_temporaries(const fs::path& target) {
  const fs::path folder = folder_of(target);
  const std::string prefix = temporary_prefix(target);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() != prefix.size() + kTemporarySuffix || !name.starts_with(prefix)) continue;
    if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
    std::error_code ignored;
    fs::remove(e.path(), ignored);
  }
}

}  // namespace purrbox::shell::path
