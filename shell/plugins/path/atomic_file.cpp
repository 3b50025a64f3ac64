#include "atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "base_dirs.h"

namespace purrbox::path {

namespace {

[[noreturn]] void fail(const std::filesystem::path& target, const char* what, int err) {
  throw PathError("cannot save " + target.string() + ": " + what + ": " + std::strerror(err));
}

// ".<name>.tmp-" and then mkostemp's six characters.
std::string temporary_prefix(const std::filesystem::path& target) { return "." + target.filename().string() + ".tmp-"; }
constexpr std::size_t kTemporarySuffix = 6;

}  // namespace

void write_file_atomically(const std::filesystem::path& target, std::string_view data) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) fail(target, "creating its folder", ec.value());

  std::string tmp = (folder / (temporary_prefix(target) + std::string(kTemporarySuffix, 'X'))).string();
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) fail(target, "creating a temporary file", errno);

  auto abandon = [&](const char* what) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    fail(target, what, err);
  };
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
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    fail(target, "replacing the file", err);
  }
  // The rename is durable only once the folder itself is on disk.
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

void remove_stale_temporaries(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  const std::string prefix = temporary_prefix(target);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() != prefix.size() + kTemporarySuffix || !name.starts_with(prefix)) continue;
    if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
    std::error_code ignored;
    std::filesystem::remove(e.path(), ignored);
  }
}

}  // namespace purrbox::path
