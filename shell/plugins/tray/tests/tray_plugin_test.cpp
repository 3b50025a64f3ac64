#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "shell/plugins/menu/tests/menu_fixture.h"
#include "shell/core/context.h"
#include "shell/plugins/tray/tray_plugin.h"

namespace purrbox::shell::testing {
namespace {

// Records what reaches the icon on screen.
struct Recorder {
  int made = 0;
  std::vector<unsigned> updates;
  TrayState last;
};

class RecordingTray final : public NativeTray {
 public:
  explicit RecordingTray(Recorder& r) : r_(r) {}
  void update(const TrayState& state, unsigned changes) override {
    r_.updates.push_back(changes);
    r_.last = state;
  }
  Json describe() const override { return Json::object(); }
  Status activate(std::string_view) override { return Status(); }

 private:
  Recorder& r_;
};

class TrayPluginTest : public MenuShellTest {
 protected:
  std::vector<std::unique_ptr<Plugin>> extra_plugins() override {
    auto tray = std::make_unique<TrayPlugin>();
    tray->set_native_factory([this](const TrayState& s, AppHandle&) {
      ++rec_.made;
      rec_.last = s;
      return std::make_unique<RecordingTray>(rec_);
    });
    std::vector<std::unique_ptr<Plugin>> out;
    out.push_back(std::move(tray));
    return out;
  }
  TrayPlugin& tray() { return *dynamic_cast<TrayPlugin*>(shell_->find_plugin("tray")); }
  Json pet_menu(const std::string& label, int firstHandler) {
    return build_pet_menu(
        *this, [this, label](const std::string& k, const Json& o, int h) { return item(k, o, h, label); }, firstHandler);
  }

  Recorder rec_;
};

TEST_F(TrayPluginTest, OneIconPerIdForBothPages) {
  Json menu = pet_menu("main", 100);
  Answer first = call("tray|new", {{"options", {{"id", "purrbox-tray"}, {"menu", menu}, {"tooltip", "PurrBox v0.6.0"},
                                                {"showMenuOnLeftClick", true}}},
                                   {"handler", 7}});
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.value[1], "purrbox-tray");
  // The other page, starting at the same time, gets the same icon; its options change nothing.
  Answer second = call("tray|new", {{"options", {{"id", "purrbox-tray"}, {"tooltip", "other"}}}}, "preference");
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_EQ(rec_.made, 1);
  EXPECT_EQ(tray().find("purrbox-tray")->state.tooltip, "PurrBox v0.6.0");
  EXPECT_EQ(tray().find("purrbox-tray")->state.menu->find("quit")->text, "退出 PurrBox");

  // Look-ups name the rid the page has; asking again and again adds nothing to its table.
  EXPECT_EQ(call("tray|get_by_id", {{"id", "purrbox-tray"}}, "preference").value, second.value[0]);
  std::size_t before = shell_->resources("preference").size();
  for (int i = 0; i < 50; ++i) call("tray|get_by_id", {{"id", "purrbox-tray"}}, "preference");
  EXPECT_EQ(shell_->resources("preference").size(), before);
  EXPECT_TRUE(call("tray|get_by_id", {{"id", "nothing"}}).value.is_null());

  // Either page changes the one icon; the menu set last wins.
  Json prefMenu = pet_menu("preference", 200);
  ASSERT_TRUE(call("tray|set_menu", {{"rid", second.value[0]}, {"menu", prefMenu}}, "preference").ok);
  ASSERT_TRUE(call("tray|set_visible", {{"rid", first.value[0]}, {"visible", false}}).ok);
  ASSERT_TRUE(call("tray|set_title", {{"rid", first.value[0]}, {"title", "cat"}}).ok);
  EXPECT_EQ(rec_.updates, (std::vector<unsigned>{kTrayMenu, kTrayVisible, kTrayTitle}));
  EXPECT_FALSE(rec_.last.visible);
  EXPECT_EQ(rec_.last.title, "cat");
  EXPECT_EQ(rec_.last.menu, shell_->resources("preference").get<menu::Node>(prefMenu[0].get<ResourceId>()));
}

TEST_F(TrayPluginTest, BadArgumentsAndRemovedIcons) {
  Json plain = item("MenuItem", {{"text", "x"}});
  Json created = call("tray|new", {{"options", {{"id", "t"}}}}).value;
  Json rid = created[0];
  char tmpl[] = "/tmp/purrbox-tray-plugin-XXXXXX";
  const std::filesystem::path root = ::mkdtemp(tmpl);
  const std::string missing = (root / ".ssh" / "authorized_keys").string();
  struct Case {
    const char* cmd;
    Json args;
    std::string error;
  };
  const Case cases[] = {
      {"tray|set_menu", {{"rid", rid}, {"menu", plain}}, "invalid args: a tray menu must be a menu"},
      {"tray|set_icon", {{"rid", rid}, {"icon", 999}}, "resource id 999 is invalid"},
      {"tray|set_visible", {{"rid", 999}, {"visible", true}}, "resource not found: 999"},
      {"tray|set_temp_dir_path", {{"rid", rid}, {"path", "relative/dir"}}, "invalid args `path`: the icon folder must be an absolute path"},
      // Shared with every user (mode 1777): others could plant links at the icon files' names.
      {"tray|set_temp_dir_path", {{"rid", rid}, {"path", "/tmp"}}, "invalid args `path`: the icon folder /tmp may be written by other users"},
      {"tray|new", {{"options", {{"id", "u"}, {"tempDirPath", "/tmp"}}}}, "invalid args `path`: the icon folder /tmp may be written by other users"},
      {"tray|new", {{"options", {{"id", "u"}, {"tooltip", 3}}}}, "invalid args `options.tooltip`"},
      // Nothing is made along a page's path.
      {"tray|set_temp_dir_path", {{"rid", rid}, {"path", missing}}, "invalid args `path`: the icon folder " + missing + " does not exist"},
      {"tray|new", {{"options", {{"id", "u"}, {"tempDirPath", missing}}}}, "invalid args `path`: the icon folder " + missing + " does not exist"},
  };
  for (const Case& c : cases) {
    Answer a = call(c.cmd, c.args);
    EXPECT_FALSE(a.ok) << c.cmd;
    EXPECT_EQ(a.error.substr(0, c.error.size()), c.error) << c.cmd << " " << a.error;
  }
  EXPECT_EQ(tray().find("u"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(root / ".ssh"));
  std::filesystem::remove_all(root);
  // Removed: gone from the shell; the page's old rid says so.
  ASSERT_TRUE(call("tray|remove_by_id", {{"id", "t"}}).ok);
  EXPECT_EQ(tray().find("t"), nullptr);
  EXPECT_EQ(call("tray|set_visible", {{"rid", rid}, {"visible", true}}).error, "tray icon `t` was removed");
  EXPECT_TRUE(call("tray|get_by_id", {{"id", "t"}}).value.is_null());
  // Ids are made when none is given, never clashing with a taken one.
  call("tray|new", {{"options", {{"id", "tray-1"}}}});
  EXPECT_EQ(call("tray|new", Json::object()).value[1], "tray-2");
}

// Every granted menu and tray command has a handler: none answers "Command … not found".
TEST_F(TrayPluginTest, EveryGrantedMenuAndTrayCommandIsServed) {
  int seen = 0;
  for (const auto& [key, grants] : shell_->context().permissions.grants) {
    for (const char* plugin : {"menu", "tray"}) {
      std::string prefix = std::string("plugin:") + plugin + "|";
      if (key.rfind(prefix, 0) != 0) continue;
      ++seen;
      EXPECT_TRUE(shell_->find_plugin(plugin)->has_command(key.substr(prefix.size()))) << key;
    }
  }
  EXPECT_EQ(seen, 22 + 12);
}

// The pages rebuild the tray menu on every settings change and free the menu they replaced: the
// replaced trees must really go, and nothing may pile up in the shell.
TEST_F(TrayPluginTest, RebuildingTheMenuLeavesNothingBehind) {
  Json menu = pet_menu("main", 100);
  Json trayRid = call("tray|new", {{"options", {{"id", "purrbox-tray"}, {"menu", menu}}}}).value[0];
  std::vector<ResourceId> held;
  for (ResourceId r = 1; r <= menu[0].get<ResourceId>(); ++r) held.push_back(r);
  std::weak_ptr<menu::Node> first = shell_->resources("main").get<menu::Node>(menu[0].get<ResourceId>());
  std::size_t steady = 0;
  ResourceId last = trayRid.get<ResourceId>();  // rids are handed out in order
  for (int round = 0; round < 300; ++round) {
    Json next = pet_menu("main", 100);
    ResourceId lo = last;
    last = next[0].get<ResourceId>();
    ASSERT_TRUE(call("tray|set_menu", {{"rid", trayRid}, {"menu", next}}).ok);
    for (ResourceId r : held) call("resources|close", {{"rid", r}});
    held.clear();
    for (ResourceId r = lo + 1; r <= next[0].get<ResourceId>(); ++r) held.push_back(r);
    if (round == 10) steady = shell_->resources("main").size();
  }
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(shell_->resources("main").size(), steady);
  EXPECT_EQ(tray().find("purrbox-tray")->state.menu->items.size(), 10u);
}

}  // namespace
}  // namespace purrbox::shell::testing
