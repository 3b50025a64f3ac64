#pragma once

// Permissions: the plugins' permission manifests and the table that decides which page commands
// each window may call, built from a program's declarations (config/permissions_data.cpp for
// PurrBox) once on the context thread, read-only afterwards.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/permissions/permissions_glob.h"

namespace purrbox::shell {

struct PermissionRule {
  std::string permissionId;
  std::optional<std::string> description;
  std::vector<std::string> allowedCommands;
  std::vector<std::string> deniedCommands;
  std::optional<std::vector<nlohmann::json>> allowedScope;
  std::optional<std::vector<nlohmann::json>> deniedScope;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> number;
};

struct RuleSet {
  std::string setId;
  std::string description;
  // Rule ids of the same manifest or, in "core", full names of other manifests' sets.
  std::vector<std::string> members;
};

struct PluginPermissionManifest {
  std::optional<RuleSet> defaultSet;
  std::map<std::string, PermissionRule> rules;  // by permissionId
  std::map<std::string, RuleSet> ruleSets;
  std::optional<nlohmann::json> extra;
};

// Manifest key ("autostart", "core", "core:window", ...) -> manifest, in byte order of the key.
using ManifestMap = std::map<std::string, PluginPermissionManifest>;

struct GrantOrigin {
  enum class Kind { Local, Remote } kind = Kind::Local;
  std::optional<GlobPattern> urlPattern;  // remote grants only
};

struct CommandGrant {
  GrantOrigin origin;
  std::vector<GlobPattern> windowPatterns;
  std::vector<GlobPattern> webviewPatterns;
  std::optional<std::uint64_t> scopeId;
};

struct PermissionScope {
  std::vector<nlohmann::json> allowed;
  std::vector<nlohmann::json> denied;
};

// Grant key -> grants, in byte order of the key; looked up with a string_view.
using GrantMap = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct PermissionTable {
  ManifestMap manifests;
  GrantMap grants;  // every list non-empty
  GrantMap deniedGrants;
  std::map<std::uint64_t, PermissionScope> commandScopes;
  std::map<std::string, PermissionScope> globalScopes;
  bool checkAppCommands = false;
};

// Where a manifest's data comes from: its commands (rules follow from them: "allow-"/"deny-" plus
// the name with "_" as "-") and its default set, as commands and/or full set names.
struct ManifestSource {
  std::string_view key;
  std::vector<std::string_view> commands;
  std::vector<std::string_view> defaultCommands;
  std::vector<std::string_view> defaultSets;  // only in "core"
};

// The application's one capability: the permissions it grants, in order, to these windows.
struct Capability {
  std::vector<std::string_view> windows;
  std::vector<std::string_view> permissions;  // "<manifest key>:<set or rule id>"
};

// "allow-" / "deny-" + command with every "_" as "-".
std::string allow_rule_id(std::string_view command);
std::string deny_rule_id(std::string_view command);

// "plugin:" + manifest key without "core:" + "|" + command.
std::string grant_key(std::string_view manifest_key, std::string_view command);

ManifestMap build_plugin_manifests(const std::vector<ManifestSource>& sources);

// Resolves every permission of the capability against the manifests: one grant per permission for
// each command it allows. Throws std::invalid_argument for an unknown permission or a window pattern
// that does not compile (a fatal start-up error for the caller).
PermissionTable build_permission_table(ManifestMap manifests, const Capability& capability);

// "plugin:<plugin>|<command>" split at the prefix and the first bar; nullopt without the prefix.
// A plugin name without a bar gives an empty command.
struct PluginCommandName {
  std::string_view plugin;
  std::string_view command;
};
std::optional<PluginCommandName> split_plugin_command(std::string_view name);

// The permission check for one page command. `allowed` false carries the text for the page:
// "Command <name> not allowed by ACL", or "Command <name> not found" for a name without "plugin:"
// (application commands are not looked up and none are registered).
struct CommandCheck {
  bool allowed = false;
  std::string error;
};
// A remote sender matches only remote grants whose URL pattern matches `senderUrl`.
CommandCheck check_page_command(const PermissionTable& table, std::string_view name, bool localOrigin,
                                std::string_view windowLabel, std::string_view webviewLabel = {},
                                std::string_view senderUrl = {});

// The full path of a page command up to its plugin: the check, then the plugin and its command.
// On success `plugin`/`command` name what to call; otherwise `error` holds the text for the page.
struct CommandRoute {
  bool ok = false;
  std::string plugin;
  std::string command;
  std::string error;
};
using HasPlugin = std::function<bool(std::string_view plugin)>;
using HasCommand = std::function<bool(std::string_view plugin, std::string_view command)>;
CommandRoute route_page_command(const PermissionTable& table, std::string_view name, bool localOrigin,
                                std::string_view windowLabel, const HasPlugin& hasPlugin,
                                const HasCommand& hasCommand);

}  // namespace purrbox::shell
