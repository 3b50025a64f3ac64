// The application context the shell is built from: identity, configuration, default window icon,
// permission table and embedded assets. A program builds it once (PurrBox: build_context() in
// config/), then the shell owns it and never changes it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/assets/asset_provider.h"
#include "shell/core/window_definition.h"
#include "shell/permissions/permissions.h"

namespace purrbox::shell {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre;    // pre-release, without "-"
  std::string build;  // build metadata, without "+"
  bool operator==(const SemVer&) const = default;
  std::string to_string() const;
};

// Strict semantic-version parse ("0.6.0", "1.2.3-rc.1+b5"); std::invalid_argument on bad text.
SemVer parse_semver(std::string_view text);

struct AppIdentity {
  std::string name;
  SemVer version;
  std::vector<std::string> authors;
  std::string description;
  std::string crateName;
};

// An http(s) URL split as the standard rules do for these simple forms.
struct ParsedUrl {
  std::string scheme, host;
  std::optional<std::uint16_t> port;
  std::string path;
  std::string to_string() const;
};
// std::invalid_argument for text that is not scheme://host[:port][/path].
ParsedUrl parse_url(std::string_view text);

struct BuildConfig {
  std::optional<ParsedUrl> devServerUrl;
  std::optional<std::string> frontendDir;
  std::optional<std::string> beforeDevCommand, beforeBuildCommand;
};

enum class WebviewRuntimeMode { DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller, FixedRuntime, Skip };

struct BundleConfig {
  bool active = false;
  std::vector<std::string> icons;
  WebviewRuntimeMode webviewRuntimeMode = WebviewRuntimeMode::DownloadBootstrapper;
  bool webviewInstallSilent = true;
};

struct SecurityConfig {
  std::optional<std::string> csp;
  std::optional<std::string> devCsp;
  bool freezePrototype = false;
};

struct AppFlags {
  bool trayIcon = false;
  bool withGlobalShellApi = false;
  bool macosPrivateApi = false;
  bool enableGtkAppId = false;
};

struct ShellConfig {
  std::string appName;
  std::string version;
  std::string identifier;
  std::vector<WindowDefinition> windows;
  SecurityConfig security;
  AppFlags app;
  BuildConfig build;
  BundleConfig bundle;
  std::map<std::string, nlohmann::json> pluginSettings;
};

// 32 x 32, rows top to bottom, RGBA.
inline constexpr std::uint32_t kDefaultIconSize = 32;
struct IconRgba {
  std::uint32_t width = 0, height = 0;
  std::span<const std::uint8_t> rgba;
};

struct AppContext {
  ShellConfig config;
  AppIdentity identity;
  IconRgba defaultWindowIcon;
  std::string pattern;  // "brownfield": pages talk to the shell directly
  PermissionTable permissions;
  AssetProvider assets;
};

}  // namespace purrbox::shell
