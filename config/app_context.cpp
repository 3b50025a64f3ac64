/*
 * Assembles the shell's application context from fixed settings, the window definitions and the
 * asset manifest the caller hands over. The permission table is derived on the way: plugin
 * manifests are built from their sources, then combined with the application capability.
 */
#include "config/app_context.h"

namespace purrbox::config {

// The data is written in the shell's types.
using namespace shell;

extern const std::uint32_t default_window_icon_width, default_window_icon_height;
// The bound has to be stated here, because the span in default_window_icon takes its length, 4096
// bytes, from the array type.
extern const std::uint8_t default_window_icon_rgba[4096];

ManifestMap build_plugin_manifests() { return build_plugin_manifests(manifest_sources()); }

PermissionTable build_permission_table() {
  return build_permission_table(build_plugin_manifests(), application_capability());
}

IconRgba default_window_icon() {
  return {default_window_icon_width, default_window_icon_height, std::span<const std::uint8_t>(default_window_icon_rgba)};
}

AppContext build_context(AssetManifest manifest) {
  ShellConfig config;
  config.appName = "PurrBox";
  config.version = "0.6.0";
  config.identifier = "com.purrbox.desktop";
  config.windows = window_definitions();
  config.build.devServerUrl = parse_url("http://localhost:5173/");
  config.build.frontendDir = "../dist";
  config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                         "icons/icon.ico"};
  config.bundle.webviewRuntimeMode = WebviewRuntimeMode::DownloadBootstrapper;
  config.bundle.webviewInstallSilent = true;
  // No content-security policy and no global API object: the page carries its own bridge library.
  config.security = SecurityConfig{};
  config.app = AppFlags{};

  AssetProvider assets(std::move(manifest));

  AppIdentity identity;
  identity.name = "PurrBox";
  // Parsed separately from the text in config.version, so a version change must be made in both
  // places to keep them equal.
  identity.version = parse_semver("0.6.0");
  identity.authors = {"you"};
  identity.description = "A PurrBox shell application";
  identity.crateName = "app";

  PermissionTable permissions = build_permission_table();

  // The locals are moved from here, so code that reads or changes them has to come earlier.
  return AppContext{std::move(config), std::move(identity), default_window_icon(), "brownfield",
                    std::move(permissions), std::move(assets)};
}

}  // namespace purrbox::config
