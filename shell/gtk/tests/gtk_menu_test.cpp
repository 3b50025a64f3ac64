// The GtkMenus drawn from the node tree, in this process (needs a display: scripts/with-display.sh).
#include <gtest/gtest.h>

#include "shell/gtk/gtk_menu.h"
#include "shell/plugins/menu/tests/menu_fixture.h"

namespace purrbox::shell::testing {
namespace {

class GtkMenuTest : public MenuShellTest {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    MenuShellTest::SetUp();
  }
  std::shared_ptr<menu::Node> node(const Json& pair) {
    return shell_->resources("main").get<menu::Node>(pair[0].get<ResourceId>());
  }
};

TEST_F(GtkMenuTest, WidgetsShowTheTreeAndChoicesComeBack) {
  Json pair = build_pet_menu(
      *this, [this](const std::string& k, const Json& o, int h) { return item(k, o, h); }, 100, 125, 75, false, true);
  auto root = node(pair);
  GtkWidget* menu = menu::build_gtk_menu(*root, *shell_);
  Json shown = menu::describe_gtk_menu(GTK_MENU_SHELL(menu));
  ASSERT_EQ(shown.size(), 10u);
  std::vector<std::string> kinds;
  for (const Json& e : shown) kinds.push_back(e["kind"]);
  EXPECT_EQ(kinds, (std::vector<std::string>{"MenuItem", "MenuItem", "Separator", "Check", "Check", "Submenu", "Submenu",
                                             "Separator", "MenuItem", "MenuItem"}));
  EXPECT_EQ(shown[1]["text"], "显示猫咪");
  EXPECT_EQ(shown[3]["checked"], true);
  EXPECT_EQ(shown[5]["text"], "窗口大小");
  ASSERT_EQ(shown[5]["items"].size(), 5u);
  for (const Json& choice : shown[5]["items"]) EXPECT_EQ(choice["checked"], choice["id"] == "scale-125") << choice.dump();
  for (const Json& choice : shown[6]["items"]) EXPECT_EQ(choice["checked"], choice["id"] == "opacity-75") << choice.dump();

  // Activating the widget (as a click or a D-Bus menu event does) flips the mark once, in the tree
  // and on screen, and sends the id to the item's handler.
  GtkWidget* pass = menu::find_gtk_item(GTK_MENU_SHELL(menu), "pass-through");
  ASSERT_NE(pass, nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(pass));
  EXPECT_FALSE(root->find("pass-through")->checked);
  EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(pass)));
  ASSERT_EQ(delivered().size(), 1u);
  EXPECT_EQ(delivered()[0], (std::pair<int, Json>{103, "pass-through"}));

  // A choice inside a submenu reaches its own handler too.
  gtk_menu_item_activate(GTK_MENU_ITEM(menu::find_gtk_item(GTK_MENU_SHELL(menu), "opacity-25")));
  ASSERT_EQ(delivered().size(), 2u);
  EXPECT_EQ(delivered()[1].second, "opacity-25");

  // A disabled item is drawn insensitive; redrawing follows the tree.
  auto quit = root->find("quit");
  quit->enabled = false;
  quit->text = "Bye";
  menu::fill_gtk_menu(GTK_MENU_SHELL(menu), *root, *shell_);
  shown = menu::describe_gtk_menu(GTK_MENU_SHELL(menu));
  EXPECT_EQ(shown[9]["enabled"], false);
  EXPECT_EQ(shown[9]["text"], "Bye");
  EXPECT_EQ(shown[3]["checked"], false);
  gtk_widget_destroy(menu);
  g_object_unref(menu);

  // Widgets hold the tree weakly: once the page frees it, a stale widget does nothing.
  GtkWidget* again = menu::build_gtk_menu(*root, *shell_);
  GtkWidget* feedback = menu::find_gtk_item(GTK_MENU_SHELL(again), "feedback");
  root.reset();
  shell_->page_loading("main");
  gtk_menu_item_activate(GTK_MENU_ITEM(feedback));
  EXPECT_EQ(delivered().size(), 2u);
  gtk_widget_destroy(again);
  g_object_unref(again);
}

}  // namespace
}  // namespace purrbox::shell::testing
