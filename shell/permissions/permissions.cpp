/*
 * Decides which commands a page may call. build_plugin_manifests() makes an allow and a deny rule
 * for each command, build_permission_table() expands a capability's permissions into grants and
 * denials, and check_page_command() looks a command up in both. The link between them is the key
 * text, "plugin:" then the plugin, a bar and the command, which must equal the name the page
 * sends. What has no matching grant is refused.
 */
#include "shell/permissions/permissions.h"

#include <set>
#include <stdexcept>

namespace purrbox::shell {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
constexpr std::string_view kCorePrefix = "core:";

// Rule ids use hyphens where commands use underscores: set_title becomes set-title.
std::string dashed(std::string_view command) {
  std::string out(command);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

// Commands are addressed without the core prefix, so "core:window" gives "window"; other keys are
// returned unchanged.
std::string_view plugin_of(std::string_view manifest_key) {
  if (manifest_key.substr(0, kCorePrefix.size()) == kCorePrefix) return manifest_key.substr(kCorePrefix.size());
  return manifest_key;
}

struct Resolved {
  std::string manifestKey;
  std::vector<std::string> allowed;
  std::vector<std::string> denied;
};

// Expands a "<manifest key>:<set or rule id>" reference into the commands its rules name, each
// paired with the manifest that owns the rule.
void resolve_permission(const ManifestMap& manifests, std::string_view reference, std::vector<Resolved>& out,
                        std::set<std::string>& visiting) {
  // Splits at the last colon because a manifest key can contain one: "core:window:allow-show"
  // gives "core:window" and "allow-show".
  const auto colon = reference.rfind(':');
  if (colon == std::string_view::npos) throw std::invalid_argument("permission without a manifest: " + std::string(reference));
  const std::string key(reference.substr(0, colon));
  const std::string id(reference.substr(colon + 1));
  const auto manifest = manifests.find(key);
  if (manifest == manifests.end()) throw std::invalid_argument("unknown permission manifest: " + std::string(reference));
  // Holds the references on the current path only, since each is erased on the way out. Two sets
  // may share a member, but a set that leads back to itself throws instead of recursing forever.
  if (!visiting.insert(std::string(reference)).second) {
    throw std::invalid_argument("permission set refers to itself: " + std::string(reference));
  }

  const RuleSet* set = nullptr;
  // Sets are tried before rules, so a set hides a rule with the same id.
  if (id == "default" && manifest->second.defaultSet) {
    set = &*manifest->second.defaultSet;
  } else if (auto named = manifest->second.ruleSets.find(id); named != manifest->second.ruleSets.end()) {
    set = &named->second;
  }
  if (set != nullptr) {
    for (const std::string& member : set->members) {
      // A member that names a rule of this manifest may be written bare. Anything else, including
      // another set of the same manifest, must be a full reference with its key.
      if (manifest->second.rules.contains(member)) {
        resolve_permission(manifests, key + ":" + member, out, visiting);
      } else {
        resolve_permission(manifests, member, out, visiting);
      }
    }
  } else if (auto rule = manifest->second.rules.find(id); rule != manifest->second.rules.end()) {
    // A rule reached by two ways is added twice, which gives duplicate grants but does not change
    // any decision.
    out.push_back({key, rule->second.allowedCommands, rule->second.deniedCommands});
  } else {
    throw std::invalid_argument("unknown permission: " + std::string(reference));
  }
  visiting.erase(std::string(reference));
}

// The origin must fit first; then a match on either the window label or the webview label is
// enough. A grant with no patterns matches nothing.
bool grant_matches(const CommandGrant& grant, bool localOrigin, std::string_view windowLabel,
                   std::string_view webviewLabel, std::string_view senderUrl) {
  if (grant.origin.kind == GrantOrigin::Kind::Local) {
    if (!localOrigin) return false;
  } else {
    // A remote grant without a URL pattern matches no sender.
    if (localOrigin || !grant.origin.urlPattern || !grant.origin.urlPattern->matches(senderUrl)) return false;
  }
  for (const GlobPattern& p : grant.windowPatterns) {
    if (p.matches(windowLabel)) return true;
  }
  // Without a webview label these patterns are skipped, so even one that accepts everything cannot
  // match an empty label.
  if (!webviewLabel.empty()) {
    for (const GlobPattern& p : grant.webviewPatterns) {
      if (p.matches(webviewLabel)) return true;
    }
  }
  return false;
}

}  // namespace

std::string allow_rule_id(std::string_view command) { return "allow-" + dashed(command); }
std::string deny_rule_id(std::string_view command) { return "deny-" + dashed(command); }

// For example, "core:window" and "set_title" give "plugin:window|set_title".
std::string grant_key(std::string_view manifest_key, std::string_view command) {
  std::string key(kPluginPrefix);
  key += plugin_of(manifest_key);
  key += '|';
  key += command;
  return key;
}

ManifestMap build_plugin_manifests(const std::vector<ManifestSource>& sources) {
  ManifestMap manifests;
  for (const ManifestSource& source : sources) {
    PluginPermissionManifest manifest;
    std::map<std::string, PermissionRule> rules;
    for (std::string_view command : source.commands) {
      PermissionRule allow;
      allow.permissionId = allow_rule_id(command);
      allow.allowedCommands = {std::string(command)};
      PermissionRule deny;
      deny.permissionId = deny_rule_id(command);
      deny.deniedCommands = {std::string(command)};
      // emplace keeps the first entry, so a command listed twice still has one pair of rules.
      rules.emplace(allow.permissionId, std::move(allow));
      rules.emplace(deny.permissionId, std::move(deny));
    }
    RuleSet defaults;
    defaults.setId = "default";
    // These are bare ids, so each default command must also be in source.commands. Otherwise
    // resolve_permission() takes the id for a full reference, finds no colon and throws. The sets
    // added next are used as written.
    for (std::string_view command : source.defaultCommands) defaults.members.push_back(allow_rule_id(command));
    for (std::string_view set : source.defaultSets) defaults.members.emplace_back(set);
    manifest.defaultSet = std::move(defaults);
    manifest.rules = std::move(rules);
    manifests.emplace(std::string(source.key), std::move(manifest));
  }
  return manifests;
}

// Throws std::invalid_argument if a permission cannot be resolved, so a misspelled one stops the
// build of the table instead of being dropped.
PermissionTable build_permission_table(ManifestMap manifests, const Capability& capability) {
  std::vector<GlobPattern> windows;
  for (std::string_view w : capability.windows) windows.push_back(GlobPattern::compile(w));

  CommandGrant grant;
  // Every grant built here is for local pages, so a sender that is not local matches none of them.
  grant.origin.kind = GrantOrigin::Kind::Local;
  grant.windowPatterns = windows;

  GrantMap grants;
  GrantMap denied;
  for (std::string_view permission : capability.permissions) {
    std::vector<Resolved> resolved;
    std::set<std::string> visiting;
    resolve_permission(manifests, permission, resolved, visiting);
    for (const Resolved& r : resolved) {
      for (const std::string& c : r.allowed) grants[grant_key(r.manifestKey, c)].push_back(grant);
      for (const std::string& c : r.denied) denied[grant_key(r.manifestKey, c)].push_back(grant);
    }
  }

  PermissionTable table;
  // Moved only now, because resolving the permissions above still reads the manifests.
  table.manifests = std::move(manifests);
  table.grants = std::move(grants);
  table.deniedGrants = std::move(denied);
  table.checkAppCommands = false;
  return table;
}

// "plugin:window|show" gives "window" and "show", and a name without a bar gives an empty command.
// Both parts are views into name and must not outlive it.
std::optional<PluginCommandName> split_plugin_command(std::string_view name) {
  if (name.substr(0, kPluginPrefix.size()) != kPluginPrefix) return std::nullopt;
  const std::string_view rest = name.substr(kPluginPrefix.size());
  const auto bar = rest.find('|');
  if (bar == std::string_view::npos) return PluginCommandName{rest, {}};
  return PluginCommandName{rest.substr(0, bar), rest.substr(bar + 1)};
}

CommandCheck check_page_command(const PermissionTable& table, std::string_view name, bool localOrigin,
                                std::string_view windowLabel, std::string_view webviewLabel,
                                std::string_view senderUrl) {
  if (!split_plugin_command(name) && !table.checkAppCommands) {
    // Application commands are not looked up, and this program registers none.
    return {false, "Command " + std::string(name) + " not found"};
  }
  auto refused = [&] { return CommandCheck{false, "Command " + std::string(name) + " not allowed by ACL"}; };
  // A matching denial wins over any grant.
  if (auto d = table.deniedGrants.find(name); d != table.deniedGrants.end()) {
    for (const CommandGrant& g : d->second) {
      if (grant_matches(g, localOrigin, windowLabel, webviewLabel, senderUrl)) return refused();
    }
  }
  // A command with no grant and one whose grants do not match get the same refusal.
  const auto it = table.grants.find(name);
  if (it == table.grants.end()) return refused();
  for (const CommandGrant& g : it->second) {
    if (grant_matches(g, localOrigin, windowLabel, webviewLabel, senderUrl)) return {true, {}};
  }
  return refused();
}

// Permission is checked before existence, so a command that was not granted gets the ACL error
// whether or not its plugin is there.
CommandRoute route_page_command(const PermissionTable& table, std::string_view name, bool localOrigin,
                                std::string_view windowLabel, const HasPlugin& hasPlugin,
                                const HasCommand& hasCommand) {
  CommandCheck check = check_page_command(table, name, localOrigin, windowLabel);
  if (!check.allowed) return {false, {}, {}, std::move(check.error)};
  const auto parts = split_plugin_command(name);
  // Reached only when checkAppCommands is on and the table grants a name without the plugin
  // prefix.
  if (!parts) return {false, {}, {}, "Command " + std::string(name) + " not found"};
  if (!hasPlugin(parts->plugin)) return {false, {}, {}, "plugin " + std::string(parts->plugin) + " not found"};
  if (!hasCommand(parts->plugin, parts->command)) {
    return {false, {}, {}, "Command " + std::string(parts->command) + " not found"};
  }
  // Copied into strings because the parts point into the caller's name.
  return {true, std::string(parts->plugin), std::string(parts->command), {}};
}

}  // namespace purrbox::shell
