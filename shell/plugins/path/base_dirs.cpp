/*
 * Turns folder names and environment values into absolute paths for the user's and the
 * application's folders. from_environment fills a BaseDirs once, and the later lookups only
 * combine its strings, so a change of environment afterwards has no effect on it. A command's
 * folder name goes through parse_directory to an enum value, directory maps that to a base, and
 * resolve_directory appends a checked relative path. Failures are thrown as PathError.
 */
#include "shell/plugins/path/base_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/plugins/path/path_ops.h"

namespace purrbox::shell::path {

Directory parse_directory(std::string_view name) {
  static constexpr std::pair<std::string_view, Directory> names[] = {
      {"AppConfig", Directory::AppConfig}, {"AppData", Directory::AppData},
      {"AppLocalData", Directory::AppLocalData}, {"AppCache", Directory::AppCache},
      {"AppLog", Directory::AppLog}, {"LocalData", Directory::LocalData},
      {"Resource", Directory::Resource}, {"Temp", Directory::Temp}, {"Home", Directory::Home},
      {"Config", Directory::Config}, {"Data", Directory::Data}, {"Cache", Directory::Cache},
  };
  for (const auto& [n, d] : names) {
    if (n == name) return d;
  }
  throw PathError("unknown directory " + std::string(name));
}

namespace {

// Unset, empty and relative values all count as absent, so the caller's value_or default applies.
// Normalising drops a trailing slash: "/home/u/" becomes "/home/u", and appending "/.config" then
// gives a single slash.
std::optional<std::string> absolute_var(const EnvLookup& env, const char* name) {
  const char* v = env(name);
  if (v == nullptr || !is_absolute(v)) return std::nullopt;
  return normalize(v);
}

// Gives "" when there is no usable entry, which from_environment turns into a PathError. pw_dir
// points into buf, so it has to be copied into a string before buf goes away.
std::string home_from_passwd() {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry; only a null found tells that case apart.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && is_absolute(found->pw_dir)) {
    return normalize(found->pw_dir);
  }
  return {};
}

}  // namespace

BaseDirs BaseDirs::from_environment(std::string identifier, std::string executable,
                                    const EnvLookup& lookup) {
  const EnvLookup env = lookup ? lookup : EnvLookup([](const char* n) { return std::getenv(n); });
  BaseDirs d;
  d.identifier = std::move(identifier);
  // value_or evaluates its argument first, so the password database is read even when HOME is
  // good.
  d.home = absolute_var(env, "HOME").value_or(home_from_passwd());
  if (d.home.empty()) throw PathError("no home folder: HOME is unset and the user has none");
  d.config = absolute_var(env, "XDG_CONFIG_HOME").value_or(d.home + "/.config");
  d.data = absolute_var(env, "XDG_DATA_HOME").value_or(d.home + "/.local/share");
  d.cache = absolute_var(env, "XDG_CACHE_HOME").value_or(d.home + "/.cache");
  d.temp = absolute_var(env, "TMPDIR").value_or("/tmp");
  d.resource = dirname(executable);
  return d;
}

std::string BaseDirs::app_config() const { return config + "/" + identifier; }
std::string BaseDirs::app_local_data() const { return data + "/" + identifier; }
std::string BaseDirs::app_cache() const { return cache + "/" + identifier; }
std::string BaseDirs::app_log() const { return app_local_data() + "/logs"; }

std::string BaseDirs::directory(Directory d) const {
  switch (d) {
    // Roaming and local app data are one folder each on this platform: config for the roaming one.
    case Directory::AppConfig:
    case Directory::AppData: return app_config();
    case Directory::AppLocalData: return app_local_data();
    case Directory::AppCache: return app_cache();
    case Directory::AppLog: return app_log();
    case Directory::Resource: return resource;
    case Directory::Temp: return temp;
    case Directory::Home: return home;
    case Directory::Config: return config;
    case Directory::Data:
    case Directory::LocalData: return data;
    case Directory::Cache: return cache;
  }
  // Reached only by a value outside the enum, since each named one returns above.
  throw PathError("unknown directory");
}

std::string BaseDirs::resolve_directory(Directory d, const std::optional<std::string>& path) const {
  const std::string base = directory(d);
  if (!path || path->empty()) return base;
  // The answer names something inside the folder, never elsewhere.
  const std::string shown = "\"" + *path + "\"";
  if (path->find('\0') != std::string::npos) throw PathError("path contains a NUL character");
  if (is_absolute(*path)) throw PathError("path " + shown + " must be relative to the folder");
  // Has to come before join, whose normalising would fold the ".." away: "../x" under
  // "/home/u/.config" would become "/home/u/x".
  if (has_dot_dot_part(*path)) throw PathError("path " + shown + " must not contain \"..\"");
  return join({base, *path});
}

std::string read_self_executable() {
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) {
      throw PathError(std::string("cannot read the executable's path: ") + std::strerror(errno));
    }
    // readlink cuts a long path silently and adds no NUL. A result that fills the buffer may
    // therefore be cut, so only a shorter one is accepted; otherwise the buffer doubles, 4096 to
    // 8192, and the link is read again.
    if (static_cast<std::size_t>(n) < buf.size()) {
      std::string exe(buf.data(), buf.data() + n);
      // A program replaced while running reads as "<path> (deleted)"; the path itself is the one
      // to start again.
      constexpr std::string_view deleted = " (deleted)";
      // The access test keeps the name of an existing program whose file name really ends in "
      // (deleted)".
      if (exe.ends_with(deleted) && ::access(exe.c_str(), F_OK) != 0) {
        exe.resize(exe.size() - deleted.size());
      }
      return exe;
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace purrbox::shell::path
