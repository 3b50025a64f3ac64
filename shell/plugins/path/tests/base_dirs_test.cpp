/*
 * Checks how BaseDirs derives its folders from environment variables, the identifier and the
 * executable's path. dirs_for feeds a map of variables in place of the process environment, so the
 * expected paths can be written out. Two tests still depend on the machine: one reads the user's
 * password entry, the other the path of the running executable.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <map>
#include <string>

#include "shell/plugins/path/base_dirs.h"

namespace pp = purrbox::shell::path;

namespace {

pp::BaseDirs dirs_for(std::map<std::string, std::string> vars) {
  // The lambda owns the map, so the c_str() pointers it returns stay valid while it lives; a
  // missing name gives nullptr, as getenv does.
  auto env = [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
  return pp::BaseDirs::from_environment("com.purrbox.desktop", "/opt/purr box/bin/purrbox", env);
}

TEST(BaseDirs, EveryDirectoryFromXdgVariables) {
  const auto d = dirs_for({{"HOME", "/home/u"},
                           {"XDG_CONFIG_HOME", "/x/conf/"},
                           {"XDG_DATA_HOME", "/x/data"},
                           {"XDG_CACHE_HOME", "/x/cache"},
                           {"TMPDIR", "/x/tmp"}});
  // AppData shares AppConfig's folder, while Data and LocalData both give the data folder. The
  // trailing slash of "/x/conf/" is gone from the results.
  const std::pair<const char*, const char*> rows[] = {
      {"AppConfig", "/x/conf/com.purrbox.desktop"}, {"AppData", "/x/conf/com.purrbox.desktop"},
      {"AppLocalData", "/x/data/com.purrbox.desktop"}, {"AppCache", "/x/cache/com.purrbox.desktop"},
      {"Resource", "/opt/purr box/bin"}, {"Temp", "/x/tmp"}, {"Home", "/home/u"},
      {"Config", "/x/conf"}, {"Data", "/x/data"}, {"Cache", "/x/cache"},
      {"AppLog", "/x/data/com.purrbox.desktop/logs"}, {"LocalData", "/x/data"},
  };
  for (const auto& [name, want] : rows) {
    EXPECT_EQ(d.resolve_directory(pp::parse_directory(name), std::nullopt), want) << name;
  }
  EXPECT_EQ(d.resolve_directory(pp::Directory::AppConfig, "sub//./pet-settings.json"),
            "/x/conf/com.purrbox.desktop/sub/pet-settings.json");
  // "sub/../pet-settings.json" would end inside the folder and is refused all the same: a ".."
  // part is an error wherever it leads.
  for (const char* outside : {"sub/../pet-settings.json", "..", "/etc/passwd", "a/..", "//x"})
    EXPECT_THROW(d.resolve_directory(pp::Directory::AppConfig, outside), pp::PathError) << outside;
  EXPECT_THROW(pp::parse_directory("Desktop"), pp::PathError);
}

TEST(BaseDirs, DefaultsWhenUnsetOrRelative) {
  // The rules ignore relative values.
  const auto d = dirs_for({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "conf"}, {"XDG_DATA_HOME", ""}});
  // "conf" is relative and XDG_DATA_HOME is empty, so both fall back to the folders below HOME.
  EXPECT_EQ(d.app_config(), "/home/u/.config/com.purrbox.desktop");
  EXPECT_EQ(d.app_local_data(), "/home/u/.local/share/com.purrbox.desktop");
  EXPECT_EQ(d.app_cache(), "/home/u/.cache/com.purrbox.desktop");
  EXPECT_EQ(d.temp, "/tmp");
}

// The one rule for every folder of the program (the settings, their lock, the web views' storage):
// an absolute HOME, else the home of the user's entry in the password database, never /tmp.
TEST(BaseDirs, WithoutAnAbsoluteHomeTheUsersEntryGivesIt) {
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  // Copied at once, because a later getpwuid may overwrite the storage pw points to.
  const std::string entry = pw->pw_dir;
  const std::pair<const char*, std::map<std::string, std::string>> cases[] = {
      {"unset", {}}, {"empty", {{"HOME", ""}}}, {"relative", {{"HOME", "home/u"}}}};
  for (const auto& [name, vars] : cases) {
    const auto d = dirs_for(vars);
    EXPECT_EQ(d.home, entry) << name;
    EXPECT_EQ(d.app_config(), entry + "/.config/com.purrbox.desktop") << name;
    EXPECT_EQ(d.app_local_data(), entry + "/.local/share/com.purrbox.desktop") << name;
  }
  EXPECT_EQ(dirs_for({{"HOME", "/home/u/"}}).app_config(), "/home/u/.config/com.purrbox.desktop");
}

TEST(BaseDirs, SelfExecutableIsThisTest) {
  // The suffix is the test binary's own name, so renaming that target means changing it here.
  const std::string exe = pp::read_self_executable();
  EXPECT_TRUE(exe.ends_with("/purrbox_path_tests")) << exe;
}

}  // namespace
