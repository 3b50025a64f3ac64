/*
 * Checks the permission data from declaration to decision: manifests made from manifest_sources(),
 * the table that build_permission_table() grants from them, and the answers check_page_command()
 * and route_page_command() give from that table. Counts and key sets are written out here, so
 * adding or removing a command or a permission means changing the matching numbers in several
 * tests. Most tests read one shared table, while those that need other declarations change a copy
 * of the capability and build their own. The glob patterns used for window labels are tested alone
 * at the end.
 */
#include "config/app_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace purrbox::config {
namespace {

using namespace shell;

// Built on the first call and then shared by the tests of this process; it is const because a
// change made by one test would show in the next.
const PermissionTable& table() {
  static const PermissionTable t = build_permission_table();
  return t;
}

// Looks up a declaration by its full key, such as "core:window". An unknown key throws, which
// fails the calling test with the key's name, since there would be no element to return a
// reference to.
const ManifestSource& source_of(std::string_view key) {
  for (const auto& s : manifest_sources()) {
    if (s.key == key) return s;
  }
  throw std::out_of_range(std::string(key));
}

std::string upper(std::string s) {
  // toupper() is undefined for negative values other than EOF, and a plain char may be negative,
  // hence the step through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

TEST(PluginManifests, EveryManifestFollowsTheRuleOfFormation) {
  const ManifestMap manifests = build_plugin_manifests();
  std::size_t commands = 0, rules = 0;
  for (const auto& [key, manifest] : manifests) {
    const ManifestSource& source = source_of(key);
    commands += source.commands.size();
    rules += manifest.rules.size();
    // One allow and one deny rule per command. Together with the lookups below this also rules out
    // extra rules: if the count is 2n and all 2n expected ids are present, nothing else fits.
    ASSERT_EQ(manifest.rules.size(), 2 * source.commands.size()) << key;
    for (std::string_view c : source.commands) {
      // Command names use underscores and rule ids hyphens: set_icon_with_as_template becomes
      // allow-set-icon-with-as-template. A hyphen in a command name could make two commands share
      // one id.
      EXPECT_EQ(c.find('-'), std::string_view::npos) << c;
      const auto allow = manifest.rules.find(allow_rule_id(c));
      const auto deny = manifest.rules.find(deny_rule_id(c));
      // These two must be ASSERTs, as the iterators are dereferenced right after and end() may not
      // be.
      ASSERT_NE(allow, manifest.rules.end()) << key << " " << c;
      ASSERT_NE(deny, manifest.rules.end()) << key << " " << c;
      EXPECT_EQ(allow->second.allowedCommands, std::vector<std::string>{std::string(c)});
      EXPECT_TRUE(allow->second.deniedCommands.empty());
      EXPECT_EQ(deny->second.deniedCommands, std::vector<std::string>{std::string(c)});
      EXPECT_TRUE(deny->second.allowedCommands.empty());
    }
    // Iteration gives every allow rule, in command order, before the deny rules.
    std::vector<std::string> ids;
    for (const auto& [id, rule] : manifest.rules) {
      EXPECT_EQ(id, rule.permissionId);
      EXPECT_FALSE(rule.description || rule.allowedScope || rule.deniedScope || rule.platforms || rule.number);
      ids.push_back(id);
    }
    // Splits the ids at the first deny rule; everything before it must be an allow rule and
    // everything after it a deny rule. For "core", which has no rules, both ranges are empty and
    // all_of() holds.
    const auto firstDeny = std::find_if(ids.begin(), ids.end(), [](const std::string& id) { return id.starts_with("deny-"); });
    EXPECT_TRUE(std::all_of(ids.begin(), firstDeny, [](const std::string& id) { return id.starts_with("allow-"); })) << key;
    EXPECT_TRUE(std::all_of(firstDeny, ids.end(), [](const std::string& id) { return id.starts_with("deny-"); })) << key;

    ASSERT_TRUE(manifest.defaultSet) << key;
    EXPECT_EQ(manifest.defaultSet->setId, "default");
    EXPECT_TRUE(manifest.defaultSet->description.empty());
    EXPECT_TRUE(manifest.ruleSets.empty());
    EXPECT_FALSE(manifest.extra);
    for (const std::string& member : manifest.defaultSet->members) {
      // The members of "core" are full names of other default sets, not allow rules of its own;
      // KeysCountsAndDefaultSets checks them.
      if (key == "core") continue;
      ASSERT_TRUE(member.starts_with("allow-")) << key << " " << member;
      EXPECT_TRUE(manifest.rules.contains(member)) << key << " " << member;
    }
  }
  EXPECT_EQ(commands, 183u);
  EXPECT_EQ(rules, 366u);
  EXPECT_TRUE(manifests.at("core:tray").rules.contains("allow-set-icon-with-as-template"));
  EXPECT_TRUE(manifests.at("core:tray").rules.contains("deny-set-icon-with-as-template"));
  EXPECT_TRUE(manifests.at("core:app").rules.contains("allow-shell-version"));
}

TEST(PluginManifests, KeysCountsAndDefaultSets) {
  struct Row {
    std::string key;
    std::size_t commands, rules, defaults;
  };
  // Columns are commands, rules and default-set members, so core:window has 78 commands, 2 * 78 =
  // 156 rules and 28 defaults. Rows stand in the map's iteration order, because the key lists are
  // compared as sequences: a new plugin has to be put in its sorted place, not at the end.
  const std::vector<Row> rows = {
      {"autostart", 3, 6, 3},  {"core", 0, 0, 9},         {"core:app", 15, 30, 8},
      {"core:event", 4, 8, 4}, {"core:image", 5, 10, 5},  {"core:menu", 22, 44, 22},
      {"core:path", 8, 16, 8}, {"core:resources", 1, 2, 1}, {"core:tray", 12, 24, 12},
      {"core:webview", 18, 36, 4}, {"core:window", 78, 156, 28}, {"log", 1, 2, 1},
      {"process", 2, 4, 2},    {"store", 14, 28, 14},
  };
  const ManifestMap manifests = build_plugin_manifests();
  std::vector<std::string> keys;
  for (const auto& [key, m] : manifests) keys.push_back(key);
  std::vector<std::string> expected;
  for (const Row& r : rows) expected.push_back(r.key);
  EXPECT_EQ(keys, expected);
  for (const Row& r : rows) {
    const auto& m = manifests.at(r.key);
    EXPECT_EQ(source_of(r.key).commands.size(), r.commands) << r.key;
    EXPECT_EQ(m.rules.size(), r.rules) << r.key;
    EXPECT_EQ(m.defaultSet->members.size(), r.defaults) << r.key;
  }
  // Default sets keep their own order, not the rule order.
  EXPECT_EQ(manifests.at("autostart").defaultSet->members,
            (std::vector<std::string>{"allow-enable", "allow-disable", "allow-is-enabled"}));
  EXPECT_EQ(manifests.at("core:event").defaultSet->members.front(), "allow-listen");
  // "core" names the nine core defaults by full name, each an existing default set.
  EXPECT_TRUE(manifests.at("core").rules.empty());
  for (const std::string& member : manifests.at("core").defaultSet->members) {
    ASSERT_TRUE(member.starts_with("core:") && member.ends_with(":default")) << member;
    // Cuts the suffix off: "core:app:default" has 16 characters, less 8 leaves "core:app". The
    // owner must exist and must not be "core" itself, which would make the set contain itself.
    const std::string owner = member.substr(0, member.size() - std::string(":default").size());
    EXPECT_TRUE(manifests.contains(owner) && owner != "core") << member;
  }
  // set_size exists but only its own allow rule grants it; log is a default but never granted.
  const auto& windowDefaults = manifests.at("core:window").defaultSet->members;
  EXPECT_TRUE(manifests.at("core:window").rules.contains("allow-set-size"));
  EXPECT_EQ(std::count(windowDefaults.begin(), windowDefaults.end(), "allow-set-size"), 0);
  EXPECT_TRUE(table().grants.contains("plugin:window|set_size"));
  EXPECT_FALSE(table().grants.contains("plugin:log|log"));
}

TEST(PermissionTableBuild, GrantsPerPluginAndDoubledKeys) {
  const PermissionTable& t = table();
  struct Row {
    std::string plugin;
    std::size_t keys, grants;
  };
  // Columns are distinct command keys and the grants listed under them. They differ where a key
  // holds two grants: app has 8 doubled keys and 1 single, so 8 * 2 + 1 = 17; window has 7 doubled
  // and 33 single, so 14 + 33 = 47.
  const std::vector<Row> rows = {
      {"app", 9, 17},   {"autostart", 3, 3}, {"event", 4, 8},     {"image", 5, 10},
      {"menu", 22, 44}, {"path", 8, 16},     {"process", 2, 2},   {"resources", 1, 1},
      {"store", 14, 14}, {"tray", 12, 24},   {"webview", 5, 5},   {"window", 40, 47},
  };
  std::map<std::string, std::pair<std::size_t, std::size_t>> seen;
  std::size_t grants = 0;
  std::set<std::string> doubled;
  std::string previous;
  for (const auto& [key, list] : t.grants) {
    EXPECT_LT(previous, key);  // byte order, no duplicates
    previous = key;
    const auto parts = split_plugin_command(key);
    ASSERT_TRUE(parts) << key;
    // operator[] creates a zeroed pair the first time a plugin is seen, and k and g are references
    // into it, so the additions below update the map itself.
    auto& [k, g] = seen[std::string(parts->plugin)];
    ++k;
    g += list.size();
    grants += list.size();
    ASSERT_TRUE(list.size() == 1 || list.size() == 2) << key;
    if (list.size() == 2) doubled.insert(key);
    for (const CommandGrant& grant : list) {
      EXPECT_EQ(grant.origin.kind, GrantOrigin::Kind::Local);
      // ASSERT, because the next two lines index the patterns; the loop expects every grant to
      // name the same two windows in the same order.
      ASSERT_EQ(grant.windowPatterns.size(), 2u);
      EXPECT_EQ(grant.windowPatterns[0].source(), "main");
      EXPECT_EQ(grant.windowPatterns[1].source(), "preference");
      EXPECT_TRUE(grant.webviewPatterns.empty());
      EXPECT_FALSE(grant.scopeId);
    }
  }
  for (const Row& r : rows) {
    EXPECT_EQ(seen[r.plugin], std::make_pair(r.keys, r.grants)) << r.plugin;
  }
  // The loop above finds wrong or absent plugins; this finds a plugin that is in the table but has
  // no row.
  EXPECT_EQ(seen.size(), rows.size());
  EXPECT_EQ(t.grants.size(), 125u);
  // Ties in with the doubled keys: 125 keys, 66 of them with a second grant, give 125 + 66 = 191.
  EXPECT_EQ(grants, 191u);

  // Doubled: app but default_window_icon; all of event, image, menu, path, tray; seven window keys.
  std::set<std::string> expectedDoubled;
  for (std::string_view key : {"core:app", "core:event", "core:image", "core:menu", "core:path", "core:tray"}) {
    for (std::string_view c : source_of(key).commands) {
      const std::string k = grant_key(key, c);
      // core:app declares 15 commands but only 9 are in the table, so commands without a grant are
      // skipped here; without that test the ungranted ones would be expected as doubled.
      if (t.grants.contains(k) && c != "default_window_icon") expectedDoubled.insert(k);
    }
  }
  for (std::string_view c : {"current_monitor", "cursor_position", "internal_toggle_maximize", "is_visible",
                             "outer_position", "outer_size", "scale_factor"}) {
    expectedDoubled.insert(grant_key("core:window", c));
  }
  EXPECT_EQ(doubled, expectedDoubled);
  EXPECT_EQ(doubled.size(), 66u);

  EXPECT_TRUE(t.deniedGrants.empty());
  EXPECT_TRUE(t.commandScopes.empty());
  EXPECT_TRUE(t.globalScopes.empty());
  EXPECT_FALSE(t.checkAppCommands);
  EXPECT_EQ(t.manifests.size(), 14u);
}

// The commands the table allows, read off the manifests: the nine core defaults, the autostart,
// process and store defaults, and fourteen single allow rules.
std::set<std::string> expected_allowed_keys() {
  // Works out the keys without reading the capability's permission list, so an unintended change
  // to that list shows up as a difference. The default sets give 111 keys and the single rules 14
  // more, 125 in all, with no overlap. A permission added to the capability must be added here as
  // well.
  std::set<std::string> keys;
  for (std::string_view key : {"core:app", "core:event", "core:image", "core:menu", "core:path", "core:resources",
                               "core:tray", "core:webview", "core:window", "autostart", "process", "store"}) {
    for (std::string_view c : source_of(key).defaultCommands) keys.insert(grant_key(key, c));
  }
  keys.insert(grant_key("core:app", "default_window_icon"));
  keys.insert(grant_key("core:webview", "create_webview_window"));
  for (std::string_view c : {"close", "hide", "minimize", "set_always_on_top", "set_focus", "set_ignore_cursor_events",
                             "set_position", "set_size", "set_skip_taskbar", "show", "start_dragging",
                             "start_resize_dragging"}) {
    keys.insert(grant_key("core:window", c));
  }
  return keys;
}

// Runs each of the 183 manifest commands past eight senders in three spellings, 4,392 checks in
// all. A command may pass only if its key is expected in the table, the sender is local and the
// label is one of the two windows.
TEST(PermissionCheck, MatrixOfEveryManifestCommand) {
  const PermissionTable& t = table();
  const std::set<std::string> allowedKeys = expected_allowed_keys();
  struct Sender {
    std::string label;
    bool local;
    bool granted;
  };
  // Only the first two may pass. The others each miss a condition: an unknown label, a label in
  // the wrong case, an empty one, and the known labels again from a remote origin, where a right
  // label is not enough.
  const std::vector<Sender> senders = {
      {"main", true, true},        {"preference", true, true},  {"settings", true, false},
      {"Main", true, false},       {"", true, false},           {"main", false, false},
      {"preference", false, false}, {"settings", false, false},
  };
  std::map<std::string, std::set<std::string>> passed;  // label/origin -> keys that passed
  std::size_t manifestCommands = 0;
  for (const ManifestSource& source : manifest_sources()) {
    for (std::string_view c : source.commands) {
      ++manifestCommands;
      // The key drops the "core:" prefix: core:window and close give "plugin:window|close", the
      // name a page sends.
      const std::string key = grant_key(source.key, c);
      const bool inTable = allowedKeys.contains(key);
      // Same name with its case changed: the command part, or the whole name (prefix included).
      const std::string commandUpper = "plugin:" + std::string(split_plugin_command(key)->plugin) + "|" + upper(std::string(c));
      const std::string allUpper = upper(key);
      for (const Sender& s : senders) {
        const CommandCheck check = check_page_command(t, key, s.local, s.label);
        const bool want = inTable && s.granted;
        EXPECT_EQ(check.allowed, want) << key << " from " << s.label << (s.local ? " local" : " remote");
        if (!want) {
          EXPECT_EQ(check.error, "Command " + key + " not allowed by ACL");
        }
        if (check.allowed) passed[s.label + (s.local ? "/local" : "/remote")].insert(key);

        // Still begins with "plugin:", so it is handled as a plugin command that has no grant, and
        // the refusal speaks of the ACL. Grants are matched by exact case.
        const CommandCheck cased = check_page_command(t, commandUpper, s.local, s.label);
        EXPECT_FALSE(cased.allowed) << commandUpper;
        EXPECT_EQ(cased.error, "Command " + commandUpper + " not allowed by ACL");
        // With "PLUGIN:" the prefix is no longer recognised, so the name counts as an application
        // command and the error is "not found" instead.
        const CommandCheck shouted = check_page_command(t, allUpper, s.local, s.label);
        EXPECT_FALSE(shouted.allowed) << allUpper;
        EXPECT_EQ(shouted.error, "Command " + allUpper + " not found");
      }
    }
  }
  EXPECT_EQ(manifestCommands, 183u);
  std::set<std::string> tableKeys;
  for (const auto& [key, list] : t.grants) tableKeys.insert(key);
  // Compares in both directions: a granted key that is not expected fails just as an expected key
  // without a grant does.
  EXPECT_EQ(tableKeys, allowedKeys);
  EXPECT_EQ(passed["main/local"], tableKeys);
  EXPECT_EQ(passed["preference/local"], tableKeys);
  EXPECT_EQ(passed["main/local"].size(), 125u);
  EXPECT_EQ(passed.size(), 2u);  // no other sender passed anything

  const CommandCheck log = check_page_command(t, "plugin:log|log", true, "main");
  EXPECT_FALSE(log.allowed);
  EXPECT_EQ(log.error, "Command plugin:log|log not allowed by ACL");
  // Names without the "plugin:" prefix. A bare set_size is refused although plugin:window|set_size
  // is granted, and the empty name leaves two spaces in a row in its message.
  for (std::string_view name : {"set_size", "greet", ""}) {
    const CommandCheck app = check_page_command(t, name, true, "main");
    EXPECT_FALSE(app.allowed);
    EXPECT_EQ(app.error, "Command " + std::string(name) + " not found");
  }
}

TEST(PermissionCheck, RoutingAfterTheCheck) {
  const PermissionTable& t = table();
  // menu is left out on purpose of the case below: its commands are granted, so the permission
  // check passes and the missing plugin is what stops the call.
  const std::set<std::string> registered = {"window", "event", "store", "app"};
  const HasPlugin hasPlugin = [&](std::string_view p) { return registered.contains(std::string(p)); };
  // Says yes to everything but app's shell_version, which is granted too and so gets as far as the
  // command lookup.
  const HasCommand hasCommand = [](std::string_view p, std::string_view c) { return !(p == "app" && c == "shell_version"); };
  struct Case {
    std::string name, label;
    bool ok;
    std::string plugin, command, error;
  };
  // The cases show the order of the steps: permission first, then plugin, then command. set_title
  // is refused with the ACL message though window is registered, and "plugin:window", having no
  // "|", gets that message too. On failure plugin and command stay empty.
  const std::vector<Case> cases = {
      {"plugin:window|set_size", "preference", true, "window", "set_size", ""},
      {"plugin:menu|popup", "main", false, "", "", "plugin menu not found"},
      {"plugin:app|shell_version", "main", false, "", "", "Command shell_version not found"},
      {"plugin:window|set_title", "main", false, "", "", "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:window|center", "preference", false, "", "", "Command plugin:window|center not allowed by ACL"},
      {"plugin:store|set", "other", false, "", "", "Command plugin:store|set not allowed by ACL"},
      {"plugin:window", "main", false, "", "", "Command plugin:window not allowed by ACL"},
      {"greet", "main", false, "", "", "Command greet not found"},
  };
  for (const Case& c : cases) {
    const CommandRoute r = route_page_command(t, c.name, true, c.label, hasPlugin, hasCommand);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(r.plugin, c.plugin) << c.name;
    EXPECT_EQ(r.command, c.command) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
  }
  // The split is at the first "|"; any later one belongs to the command.
  const auto split = split_plugin_command("plugin:store|a|b");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->plugin, "store");
  EXPECT_EQ(split->command, "a|b");
}

TEST(PermissionTableBuild, BadDeclarationsStopTheBuild) {
  // A copy, so the shared capability stays as declared. The unclosed "[" makes the second pattern
  // invalid, and one bad pattern is enough to stop the build although "main" is fine.
  Capability badWindow = application_capability();
  badWindow.windows = {"main", "pref[erence"};
  EXPECT_THROW(build_permission_table(build_plugin_manifests(), badWindow), std::invalid_argument);
  // A rule the plugin does not have, a plugin that does not exist, and a bare name with no plugin
  // before it: each throws instead of being passed over.
  for (std::string_view permission : {"core:window:allow-fly", "nothing:default", "default"}) {
    Capability unknown = application_capability();
    unknown.permissions.push_back(permission);
    EXPECT_THROW(build_permission_table(build_plugin_manifests(), unknown), std::invalid_argument) << permission;
  }
  // A wildcard window pattern and a denial behave as declared.
  Capability wide = application_capability();
  wide.windows = {"pref*"};
  // The denial stands before the allow rule for the same command, and hide is still refused below,
  // so a later allow does not override an earlier deny.
  wide.permissions = {"core:window:allow-show", "core:window:deny-hide", "core:window:allow-hide"};
  const PermissionTable t = build_permission_table(build_plugin_manifests(), wide);
  EXPECT_TRUE(check_page_command(t, "plugin:window|show", true, "preference-2").allowed);
  EXPECT_FALSE(check_page_command(t, "plugin:window|show", true, "main").allowed);
  EXPECT_FALSE(check_page_command(t, "plugin:window|hide", true, "preference").allowed);
}

TEST(GlobPattern, Matching) {
  struct Case {
    std::string pattern, text;
    bool match;
  };
  // The pattern has to cover the whole text and case counts: "main" does not match "main2" or
  // "Main". "*" may match nothing, "?" needs exactly one character, "[!mp]" excludes its members,
  // "]" directly after "[" is an ordinary member, and a backslash makes the next character
  // literal.
  const std::vector<Case> cases = {
      {"main", "main", true},         {"main", "Main", false},       {"main", "main2", false},
      {"main", "", false},            {"", "", true},                {"*", "", true},
      {"*", "anything", true},        {"m*n", "main", true},         {"m*n", "mainx", false},
      {"**", "a", true},              {"a*b*c", "aXbYbZc", true},    {"a*b*c", "aXbYbZ", false},
      {"?ain", "main", true},         {"?ain", "ain", false},        {"[mp]*", "preference", true},
      {"[!mp]*", "preference", false}, {"w[0-9]", "w7", true},       {"w[0-9]", "wx", false},
      {"[]]", "]", true},             {"a\\*", "a*", true},          {"a\\*", "ab", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlobPattern::compile(c.pattern).matches(c.text), c.match) << c.pattern << " ~ " << c.text;
  }
  // A set that is never closed, with and without text before it, a backslash with nothing after
  // it, and a range that runs backwards.
  for (std::string_view bad : {"[", "ab[c", "a\\", "[z-a]"}) {
    EXPECT_THROW(GlobPattern::compile(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace purrbox::config
