// PurrBox's compiled-in application context: its identity, its two windows, its permission
// declarations and its default window icon, put together by build_context() on the context thread.
// The types are the shell's (shell/core/context.h); this folder holds only the data.
#pragma once

#include <vector>

#include "shell/core/context.h"

namespace purrbox::config {

using shell::AppContext;
using shell::AssetManifest;
using shell::Capability;
using shell::IconRgba;
using shell::ManifestMap;
using shell::ManifestSource;
using shell::PermissionTable;
using shell::WindowDefinition;

AppContext build_context(AssetManifest manifest);

// "main" then "preference" (window_definitions.cpp).
std::vector<WindowDefinition> window_definitions();

// The plugins' permission declarations and the application's capability (permissions_data.cpp).
const std::vector<ManifestSource>& manifest_sources();
const Capability& application_capability();
// The manifests of those declarations, and the table they grant.
ManifestMap build_plugin_manifests();
PermissionTable build_permission_table();

IconRgba default_window_icon();

}  // namespace purrbox::config
