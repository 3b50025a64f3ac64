// The folders of the user and of the application, after the XDG base directory rules.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace purrbox::shell::path {

class PathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Directory {
  AppConfig, AppData, AppLocalData, AppCache, AppLog, Resource, Temp, Home, Config, Data, LocalData,
  Cache
};

// "AppConfig" -> Directory::AppConfig; throws PathError for an unknown name.
Directory parse_directory(std::string_view name);

// Reads one environment variable; nullptr when unset.
using EnvLookup = std::function<const char*(const char*)>;

struct BaseDirs {
  std::string home;
  std::string config;  // $XDG_CONFIG_HOME or ~/.config
  std::string data;    // $XDG_DATA_HOME or ~/.local/share
  std::string cache;   // $XDG_CACHE_HOME or ~/.cache
  std::string temp;    // $TMPDIR or /tmp
  std::string resource;  // the folder of the running executable
  std::string identifier;  // the application's folder name under config, data and cache

  // XDG values that are not absolute are ignored, as the rules ask. Throws PathError when no home
  // folder can be found.
  static BaseDirs from_environment(std::string identifier, std::string executable,
                                   const EnvLookup& env = nullptr);

  std::string app_config() const;
  std::string app_local_data() const;
  std::string app_cache() const;
  std::string app_log() const;  // logs/ under the local app data

  std::string directory(Directory d) const;
  // The directory joined with path (when given and not empty), normalised.
  std::string resolve_directory(Directory d, const std::optional<std::string>& path) const;
};

// The running executable's absolute path (/proc/self/exe); throws PathError when unreadable.
std::string read_self_executable();

}  // namespace purrbox::shell::path
