// The key-value store kept in JSON files under the application's config folder. One Store per
// file, shared by every window that opens the same path; changes are saved by a debounce timer,
// by an explicit save, and once more when the application exits.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace purrbox::shell::store {

class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One-shot timers. The shell runs them on its main loop; tests drive them by hand.
class Scheduler {
 public:
  using TimerId = std::uint64_t;  // 0 is never a valid id
  virtual ~Scheduler() = default;
  virtual TimerId call_after(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
  // Cancelling a timer that already ran or was cancelled does nothing.
  virtual void cancel(TimerId id) = 0;
};

inline constexpr std::chrono::milliseconds kDefaultSaveDelay{100};
// Deeper values are refused: writing and reading them back recurses once per level.
inline constexpr int kMaxDepth = 512;

struct StoreOptions {
  nlohmann::json defaults = nlohmann::json::object();
  std::optional<std::chrono::milliseconds> auto_save = kDefaultSaveDelay;  // nullopt: off

  // The page's options: {"defaults"?: object, "autoSave"?: bool | milliseconds}; null or absent
  // gives the defaults. Throws StoreError for anything else.
  static StoreOptions from_json(const nlohmann::json& options);
};

// Names of files right in the folder that a user may have made a symbolic link (a dotfile manager
// links the settings file into another folder): such a link is followed wherever it leads, and the
// file is then written beside the link's target, so that the link stays a link.
using LinkedNames = std::set<std::string, std::less<>>;

// Maps a page's store path to a file under base. Refuses, with StoreError, empty paths, ".." parts,
// names beginning with "." (the shell's own files in that folder: its lock, temporaries and their
// siblings), absolute paths outside base, the folder itself, and paths that leave base through a
// symlink, unless the path is one of `linked` and its last part is the link.
std::filesystem::path resolve_store_path(const std::filesystem::path& base, std::string_view path,
                                         const LinkedNames& linked = {});

class Store : public std::enable_shared_from_this<Store> {
 public:
  // Reads file: a missing or empty file gives an empty store (then the defaults); a damaged one is
  // renamed aside (".corrupt" suffix) and also gives an empty store; one that cannot be read
  // throws StoreError and stays as it is. Temporary files of saves killed half-way are deleted, and
  // a save killed while writing the file through is finished.
  // base is the folder the file must stay in, checked again before every save; with followLink
  // a symbolic link at file is followed instead (see LinkedNames).
  static std::shared_ptr<Store> open(std::filesystem::path base, std::filesystem::path file,
                                     Scheduler& scheduler, StoreOptions options, bool followLink = false);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // [value, exists]; the value is null when the key is missing.
  std::pair<nlohmann::json, bool> get(const std::string& key) const;
  void set(const std::string& key, nlohmann::json value);
  bool has(const std::string& key) const;
  bool erase(const std::string& key);  // true when the key was there
  void clear();                        // no keys at all
  void reset();                        // back to the defaults
  std::vector<std::string> keys() const;
  std::vector<nlohmann::json> values() const;
  std::vector<std::pair<std::string, nlohmann::json>> entries() const;
  std::size_t length() const;

  // Reads the file again, dropping unsaved changes. A missing file empties the store; a damaged
  // one throws StoreError and leaves both the store and the file as they are.
  void reload();
  // Cancels a pending timed save and writes the file now. Throws StoreError. A file whose mode
  // lets nobody write it is not replaced. The file keeps its mode (and owner where the process
  // may), and a file of several names (hard links) is written through so that every name holds
  // the new record; a save killed half-way leaves the whole old or new record (see rewrite_file).
  void save();

 private:
  Store(std::filesystem::path base, std::filesystem::path file, Scheduler& scheduler,
        StoreOptions options, bool followLink);
  std::filesystem::path written_file() const;  // the link's target, or file_
  void changed_locked();  // restarts the save timer
  void save_locked();
  void cancel_timer_locked();

  const std::filesystem::path base_;
  const std::filesystem::path file_;
  Scheduler& scheduler_;
  const StoreOptions options_;
  const bool followLink_;
  mutable std::mutex mutex_;
  nlohmann::json values_ = nlohmann::json::object();
  Scheduler::TimerId timer_ = 0;
};

// Every store of the application, by file; the same path always gives the same Store.
class StoreCollection {
 public:
  StoreCollection(std::filesystem::path base, Scheduler& scheduler, LinkedNames linked = {});

  const std::filesystem::path& base() const { return base_; }
  // Opens the store for path, or gives the one already open (whose options then stay).
  std::shared_ptr<Store> load(std::string_view path, const StoreOptions& options = {});
  // The open store for path, or nullptr. Throws StoreError for a refused path.
  std::shared_ptr<Store> find(std::string_view path) const;
  // Saves every open store; failures go to the log, never to the caller.
  void save_all() noexcept;

 private:
  const std::filesystem::path base_;
  Scheduler& scheduler_;
  const LinkedNames linked_;
  mutable std::mutex mutex_;
  std::map<std::filesystem::path, std::shared_ptr<Store>> stores_;
};

}  // namespace purrbox::shell::store
