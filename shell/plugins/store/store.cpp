/*
 * Keeps JSON key-value stores in memory and in files named below one base folder. StoreCollection
 * turns a page's path into a file with resolve_store_path and holds one Store for it. Store::open
 * lays the file's members over the defaults; later changes go to values_ and, when auto_save is
 * set, start a delayed save. That timer and save() both end in save_locked, which writes the whole
 * object. Methods ending in _locked expect the caller to hold mutex_, which guards values_ and
 * timer_.
 */
#include "shell/plugins/store/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "shell/plugins/path/atomic_file.h"
#include "shell/plugins/path/base_dirs.h"
#include "shell/plugins/store/json_layout.h"
#include "shell/plugins/path/path_ops.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace purrbox::shell::store {

namespace {

void log_line(const std::string& text) { std::fprintf(stderr, "purrbox: %s\n", text.c_str()); }

// A store file that cannot be read or written is said once on standard error (the page hears of
// every failure through its command's error), however often the pages try again.
void report_once(const std::string& text) {
  static std::mutex mutex;
  // Keyed by the full text, so another file or another error is still said.
  static std::set<std::string, std::less<>> said;
  std::lock_guard lock(mutex);
  if (said.insert(text).second) log_line(text);
}

[[noreturn]] void fail_reported(const std::string& text) {
  report_once(text);
  throw StoreError(text);
}

// Walks the tree with its own stack instead of recursion, so deep input cannot exhaust the call
// stack here. The root counts as depth 1 and only arrays and objects count: {"a": [1]} has depth
// 2.
bool too_deep(const json& root) {
  std::vector<std::pair<const json*, int>> todo{{&root, 1}};
  while (!todo.empty()) {
    auto [v, depth] = todo.back();
    todo.pop_back();
    if (!v->is_structured()) continue;
    if (depth > kMaxDepth) return true;
    for (const auto& child : *v) todo.emplace_back(&child, depth + 1);
  }
  return false;
}

// Compares whole path parts, so /a/bc is not inside /a/b as a text prefix test would have it. The
// folder itself does not count as inside: p must have at least one part more.
bool is_inside(const fs::path& folder, const fs::path& p) {
  auto f = folder.begin();
  auto q = p.begin();
  for (; f != folder.end(); ++f, ++q) {
    if (q == p.end() || *f != *q) return false;
  }
  return q != p.end();
}

// Symlinks anywhere on the way (the folder's own ancestors included) are followed on both sides.
void check_contained(const fs::path& base, const fs::path& file, std::string_view shown) {
  std::error_code ec;
  // weakly_canonical resolves the part of the path that exists and keeps the rest, so a file not
  // made yet can be checked too.
  const fs::path real_base = fs::weakly_canonical(base, ec);
  if (ec) throw StoreError("cannot check the store path " + std::string(shown) + ": " + ec.message());
  const fs::path real_file = fs::weakly_canonical(file, ec);
  if (ec) throw StoreError("cannot check the store path " + std::string(shown) + ": " + ec.message());
  if (!is_inside(real_base, real_file)) {
    throw StoreError("store path " + std::string(shown) +
                     " leads outside the app config folder through a symbolic link");
  }
}

enum class ReadResult { Missing, Read, Unreadable };

// Only ENOENT means Missing, which open answers with the defaults. Other failures are Unreadable
// with the cause in err, so that a file which exists is not taken for a new one.
ReadResult read_file(const fs::path& file, std::string& text, int& err) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return err == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    err = errno;
    ::close(fd);
    return ReadResult::Unreadable;
  }
  // A folder can be opened read-only without an error, so it has to be told apart here.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    fail_reported("store path " + file.string() + " is a folder, not a file");
  }
  text.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the read before any data came; the loop simply tries again.
      if (errno == EINTR) continue;
      err = errno;
      ::close(fd);
      return ReadResult::Unreadable;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadResult::Read;
}

// The store's object, or nullopt when text is not a JSON object we can keep.
std::optional<json> parse_store(const std::string& text) {
  // With exceptions off, a syntax error gives a discarded value, which the next line tests.
  json v = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded() || !v.is_object() || too_deep(v)) return std::nullopt;
  return v;
}

// Moves a damaged file out of the way so that the next save cannot destroy what it held.
void set_aside(const fs::path& file) {
  for (int i = 0; i < 1000; ++i) {
    fs::path keep = file;
    keep += i == 0 ? ".corrupt" : ".corrupt-" + std::to_string(i);
    std::error_code ec;
    // rename would replace an existing file, so only a free name is used. symlink_status does not
    // follow links, so a link to nothing also counts as taken. The names tried are .corrupt, then
    // .corrupt-1 up to .corrupt-999.
    if (fs::symlink_status(keep, ec).type() != fs::file_type::not_found) continue;
    if (::rename(file.c_str(), keep.c_str()) == 0) {
      log_line("store file " + file.string() + " could not be read; kept it as " + keep.string() +
               " and started empty");
      return;
    }
    log_line("store file " + file.string() + " could not be read nor moved aside: " +
             std::strerror(errno));
    return;
  }
  log_line("store file " + file.string() + " could not be read; too many copies kept already");
}

}  // namespace

// Null options, and null or absent members, leave the StoreOptions defaults in place. For
// autoSave, true means kDefaultSaveDelay, false turns the delayed save off and 250 means 250 ms; a
// negative number or a fraction is an error.
StoreOptions StoreOptions::from_json(const json& options) {
  StoreOptions out;
  if (options.is_null()) return out;
  if (!options.is_object()) throw StoreError("store options must be an object");
  if (auto it = options.find("defaults"); it != options.end() && !it->is_null()) {
    if (!it->is_object()) throw StoreError("store option defaults must be an object");
    if (too_deep(*it)) throw StoreError("store option defaults are nested too deeply");
    out.defaults = *it;
  }
  if (auto it = options.find("autoSave"); it != options.end() && !it->is_null()) {
    if (it->is_boolean()) {
      out.auto_save = it->get<bool>() ? std::optional(kDefaultSaveDelay) : std::nullopt;
    } else if (it->is_number_unsigned() || (it->is_number_integer() && it->get<std::int64_t>() >= 0)) {
      out.auto_save = std::chrono::milliseconds(it->get<std::int64_t>());
    } else {
      throw StoreError("store option autoSave must be a boolean or a number of milliseconds");
    }
  }
  return out;
}

// Gives the file's path below base or throws StoreError. With base /c/app, both "a//b.json" and
// "/c/app/a/b.json" give /c/app/a/b.json. The text is checked first and the links on disk last.
fs::path resolve_store_path(const fs::path& base, std::string_view path, const LinkedNames& linked) {
  const std::string shown = "\"" + std::string(path) + "\"";
  if (path.empty()) throw StoreError("store path is empty");
  // c_str() would end the name at the NUL, and the file opened would not be the one checked.
  if (path.find('\0') != std::string_view::npos) {
    throw StoreError("store path contains a NUL character");
  }
  // Tested before normalize, which would fold "a/../b" into "b" and hide the part.
  if (purrbox::shell::path::has_dot_dot_part(path)) throw StoreError("store path " + shown + " must not contain \"..\"");
  const std::string folder = purrbox::shell::path::normalize(base.string());
  std::string relative;
  if (purrbox::shell::path::is_absolute(path)) {
    const std::string p = purrbox::shell::path::normalize(path);
    // The added slash keeps a sibling such as /c/app2/x from passing as a file of /c/app.
    if (!p.starts_with(folder + "/")) {
      throw StoreError("store path " + shown + " is outside the app config folder " + folder);
    }
    relative = p.substr(folder.size() + 1);
  } else {
    relative = purrbox::shell::path::normalize(path);
    if (relative == ".") throw StoreError("store path " + shown + " names no file");
  }
  // Looks at the first character of each part, folders included: "sub/.x" is refused at its second
  // part. min turns npos, for the last part, into the end of the text.
  for (std::size_t start = 0; start < relative.size();) {
    const std::size_t end = std::min(relative.find('/', start), relative.size());
    if (relative[start] == '.') {
      throw StoreError("store path " + shown + " names a file the shell keeps for itself (names beginning with \".\" are not the store's)");
    }
    start = end + 1;
  }
  fs::path file = fs::path(folder) / relative;
  std::error_code ec;
  // A name listed in linked may lead out of the folder, so the containment check is skipped, but
  // only while it really is a symbolic link.
  if (linked.contains(relative) && fs::is_symlink(fs::symlink_status(file, ec))) return file;
  check_contained(folder, file, shown);
  return file;
}

Store::Store(fs::path base, fs::path file, Scheduler& scheduler, StoreOptions options, bool followLink)
    : base_(std::move(base)),
      file_(std::move(file)),
      scheduler_(scheduler),
      options_(std::move(options)),
      followLink_(followLink),
      values_(options_.defaults) {}

// Drops a pending delayed save without running it, so changes must be saved before the last owner
// lets go. The scheduler must still exist at this point.
Store::~Store() {
  std::lock_guard lock(mutex_);
  cancel_timer_locked();
}

// Leftovers go first, then an interrupted save is finished, and only then is the file read.
// Members are laid over the defaults by top-level key: defaults {a: 1, b: 2} and a file {b: 3}
// give {a: 1, b: 3}. values_ is filled without the mutex because nobody else has the store yet.
std::shared_ptr<Store> Store::open(fs::path base, fs::path file, Scheduler& scheduler,
                                   StoreOptions options, bool followLink) {
  std::shared_ptr<Store> s(new Store(std::move(base), std::move(file), scheduler, std::move(options), followLink));
  // One shell writes a store file (one runs per user), so leftovers are from a killed save.
  purrbox::shell::path::remove_stale_temporaries(s->file_);
  fs::path target = s->file_;
  if (followLink) {
    try {
      target = s->written_file();
      if (target != s->file_) purrbox::shell::path::remove_stale_temporaries(target);
    } catch (const StoreError&) {
      // Said already; every save tells the page again.
    }
  }
  // A save of a linked file killed while writing it through: the file may hold a mix, its
  // journal the whole new record, which goes into the file now (or, failing that, is what opens).
  if (auto unfinished = purrbox::shell::path::finish_interrupted_rewrite(target)) {
    if (unfinished->error.empty()) {
      log_line("the last save of " + target.string() + " was cut short; it is finished now");
    } else if (auto v = parse_store(unfinished->content)) {
      report_once(unfinished->error);
      for (auto& [k, val] : v->items()) s->values_[k] = std::move(val);
      // Returns before read_file: the file may hold a mix, which must not be laid over the
      // journal's values.
      return s;
    }
  }
  std::string text;
  int err = 0;
  switch (read_file(s->file_, text, err)) {
    case ReadResult::Missing: break;
    case ReadResult::Unreadable:
      // Too many open files, an I/O error: the file may be sound, so it stays where it is.
      fail_reported("cannot read the store file " + s->file_.string() + ": " + std::strerror(err));
    case ReadResult::Read:
      // An empty file would fail to parse; it is treated like a missing one and not set aside.
      if (text.empty()) break;
      if (auto v = parse_store(text)) {
        for (auto& [k, val] : v->items()) s->values_[k] = std::move(val);
      } else {
        set_aside(s->file_);
      }
  }
  return s;
}

// The flag tells a stored null, {null, true}, from a key that is absent, {null, false}.
std::pair<json, bool> Store::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return {nullptr, false};
  return {*it, true};
}

void Store::set(const std::string& key, json value) {
  if (too_deep(value)) throw StoreError("store value for \"" + key + "\" is nested too deeply");
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
  changed_locked();
}

bool Store::has(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.contains(key);
}

bool Store::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (values_.erase(key) == 0) return false;
  changed_locked();
  return true;
}

// Removes the defaults' members as well, whereas reset brings them back. The defaults are not
// saved as removed: open and reload lay the file over them again.
void Store::clear() {
  std::lock_guard lock(mutex_);
  values_ = json::object();
  changed_locked();
}

void Store::reset() {
  std::lock_guard lock(mutex_);
  values_ = options_.defaults;
  changed_locked();
}

// keys, values and entries walk the same sorted object, so their positions agree as long as
// nothing changes between the calls.
std::vector<std::string> Store::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [k, v] : values_.items()) out.push_back(k);
  return out;
}

std::vector<json> Store::values() const {
  std::lock_guard lock(mutex_);
  std::vector<json> out;
  for (const auto& v : values_) out.push_back(v);
  return out;
}

std::vector<std::pair<std::string, json>> Store::entries() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, json>> out;
  for (const auto& [k, v] : values_.items()) out.emplace_back(k, v);
  return out;
}

std::size_t Store::length() const {
  std::lock_guard lock(mutex_);
  return values_.size();
}

// Drops unsaved changes in favour of the file, or of the defaults alone if it is missing or empty.
// An unreadable or damaged file throws before values_ and the timer are touched.
void Store::reload() {
  std::string text;
  int err = 0;
  const ReadResult r = read_file(file_, text, err);
  if (r == ReadResult::Unreadable) {
    fail_reported("cannot read the store file " + file_.string() + ": " + std::strerror(err));
  }
  std::lock_guard lock(mutex_);
  json next = options_.defaults;
  if (r == ReadResult::Read && !text.empty()) {
    auto v = parse_store(text);
    if (!v) throw StoreError("store file " + file_.string() + " is damaged; nothing was reloaded");
    for (auto& [k, val] : v->items()) next[k] = std::move(val);
  }
  values_ = std::move(next);
  // The pending save was for changes that have just been dropped.
  cancel_timer_locked();
}

void Store::save() {
  std::lock_guard lock(mutex_);
  cancel_timer_locked();
  save_locked();
}

// Each change restarts the full delay, so a burst is written once: with 100 ms, changes at 0 and
// 60 ms lead to one save at about 160 ms.
void Store::changed_locked() {
  cancel_timer_locked();
  if (!options_.auto_save) return;
  std::weak_ptr<Store> weak = weak_from_this();
  // A timer that fires after it was replaced finds another id and does nothing.
  auto id = std::make_shared<Scheduler::TimerId>(0);
  // The id is known only once call_after returns. The caller holds mutex_ until after *id is set,
  // so a timer that fires early on another thread waits at the lock and then reads the right id.
  timer_ = scheduler_.call_after(*options_.auto_save, [weak, id] {
    // self must be declared before lock: if it is the last owner, the mutex is released before
    // ~Store locks it again.
    auto self = weak.lock();
    if (!self) return;
    std::lock_guard lock(self->mutex_);
    if (self->timer_ != *id) return;
    // Cleared before the save, so the timer counts as done even if writing fails; the next change
    // starts a new one.
    self->timer_ = 0;
    try {
      self->save_locked();
    } catch (const std::exception& e) {
      report_once(e.what());  // a file that cannot be written is said once, not at every change
    }
  });
  *id = timer_;
}

void Store::cancel_timer_locked() {
  // 0 stands for no timer, so a scheduler must not hand it out as an id; MainLoopScheduler counts
  // from 1.
  if (timer_ == 0) return;
  scheduler_.cancel(timer_);
  timer_ = 0;
}

// Worked out anew at each save, because links on disk may have changed since the store was opened.
// A store that is not a followed link is checked again to lie inside base_.
fs::path Store::written_file() const {
  std::error_code ec;
  if (followLink_ && fs::is_symlink(fs::symlink_status(file_, ec))) {
    // Every link on the way is followed; a link to nothing names the file to make.
    fs::path target = fs::weakly_canonical(file_, ec);
    if (ec) fail_reported("cannot follow the link of the store file " + file_.string() + ": " + ec.message());
    return target;
  }
  check_contained(base_, file_, "\"" + file_.string() + "\"");
  return file_;
}

void Store::save_locked() {
  const fs::path target = written_file();
  struct stat st {};
  // stat failing, as it does for a file not made yet, is no error here; rewrite_file then creates
  // it or reports why not.
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) fail_reported("cannot save " + target.string() + ": a folder stands in its place");
    // Saving would replace a file its owner made read-only.
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) fail_reported("cannot save " + target.string() + ": the file is read-only");
  }
  try {
    purrbox::shell::path::rewrite_file(target, write_layout(values_));
  } catch (const purrbox::shell::path::PathError& e) {
    fail_reported(e.what());
  }
}

// base_ is normalized so that load can compare it with a resolved file's parent folder.
StoreCollection::StoreCollection(fs::path base, Scheduler& scheduler, LinkedNames linked)
    : base_(purrbox::shell::path::normalize(base.string())), scheduler_(scheduler), linked_(std::move(linked)) {}

// A file that is already open gives the same Store, and the options passed then are ignored. The
// mutex is held through Store::open, so two loads at once cannot make two stores for one file. If
// open throws, nothing is kept and the next load tries again.
std::shared_ptr<Store> StoreCollection::load(std::string_view path, const StoreOptions& options) {
  fs::path file = resolve_store_path(base_, path, linked_);
  std::lock_guard lock(mutex_);
  if (auto it = stores_.find(file); it != stores_.end()) return it->second;
  // Only a file directly in the base folder is followed: a listed name inside a subfolder has
  // another parent.
  const bool follow = file.parent_path() == base_ && linked_.contains(file.filename().string());
  auto store = Store::open(base_, file, scheduler_, options, follow);
  stores_.emplace(std::move(file), store);
  return store;
}

// Does not open anything: nullptr means the file was not loaded, while a path that breaks the
// rules throws as in load.
std::shared_ptr<Store> StoreCollection::find(std::string_view path) const {
  const fs::path file = resolve_store_path(base_, path, linked_);
  std::lock_guard lock(mutex_);
  auto it = stores_.find(file);
  return it == stores_.end() ? nullptr : it->second;
}

// Copies the pointers under the mutex and saves after releasing it, so the collection is not
// locked during disk writes. A store that fails is logged and the rest are still saved.
void StoreCollection::save_all() noexcept {
  std::vector<std::shared_ptr<Store>> all;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [file, store] : stores_) all.push_back(store);
  }
  for (const auto& store : all) {
    try {
      store->save();
    } catch (const std::exception& e) {
      log_line(std::string("saving at exit: ") + e.what());
    }
  }
}

}  // namespace purrbox::shell::store
