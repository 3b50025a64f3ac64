/*
 * Drives the menu plugin through page messages, as a page would, on a headless shell whose popups
 * choose an item named by the test. The tests build nodes with item() or pet_menu(), pass their
 * [rid, kind] pairs through args(), and compare the answers, the channel deliveries and the
 * resource table. Between them they cover reading a tree back, choosing, editing lists, refusals,
 * setters and the lifetime of nodes. Rids and handler numbers follow creation order, and several
 * expectations depend on that.
 */
#include <gtest/gtest.h>

#include "shell/plugins/menu/menu_model.h"
#include "shell/plugins/menu/tests/menu_fixture.h"

namespace purrbox::shell::testing {
namespace {

class MenuPluginTest : public MenuShellTest {
 protected:
  // Handlers are numbered as the items are made, children before their submenu. Starting from 100,
  // the five scale choices get 105 to 109 and their submenu gets 110; "quit" gets 118 and the menu
  // itself 119.
  Json pet_menu(int firstHandler = 100, int scale = 100) {
    return build_pet_menu(
        *this, [this](const std::string& k, const Json& o, int h) { return item(k, o, h); }, firstHandler, scale);
  }
  // Adds the target's rid and kind to a command's own arguments. These two keys overwrite entries
  // of the same name in `extra`, so an item to act on goes under another key such as "item".
  Json args(const Json& pair, Json extra = Json::object()) {
    extra["rid"] = pair[0];
    extra["kind"] = pair[1];
    return extra;
  }
};

TEST_F(MenuPluginTest, PetMenuTreeIsReadBackWithStableRids) {
  Json menu = pet_menu(100, 125);
  Answer items = call("menu|items", args(menu));
  ASSERT_TRUE(items.ok) << items.error;
  ASSERT_EQ(items.value.size(), 10u);
  std::vector<std::string> kinds, ids;
  for (const Json& t : items.value) kinds.push_back(t[1]), ids.push_back(t[2]);
  EXPECT_EQ(kinds, (std::vector<std::string>{"MenuItem", "MenuItem", "Predefined", "Check", "Check", "Submenu", "Submenu",
                                             "Predefined", "MenuItem", "MenuItem"}));
  EXPECT_EQ(ids[1], "toggle-visible");
  // The answers name the rids the page already holds: nothing new enters its table.
  std::size_t before = shell_->resources("main").size();
  Answer again = call("menu|items", args(menu));
  // The answers hold rids, so equality shows that each node kept its own rid across both listings.
  EXPECT_EQ(again.value, items.value);
  EXPECT_EQ(shell_->resources("main").size(), before);

  // get searches submenus; the choices of the scale submenu carry their marks.
  struct Case {
    const char* id;
    bool checked;
    const char* text;
  };
  // The menu was built with scale 125 and the default opacity 100, so "scale-125" and
  // "opacity-100" carry marks and "scale-100" does not. All three lie one level down, which makes
  // get search inside the submenus.
  for (const Case& c : {Case{"scale-125", true, "125%"}, Case{"scale-100", false, "100%"}, Case{"opacity-100", true, "100%"}}) {
    Answer got = call("menu|get", args(menu, {{"id", c.id}}));
    ASSERT_TRUE(got.ok && got.value.is_array()) << c.id << got.error;
    Json pair = Json::array({got.value[0], got.value[1]});
    EXPECT_EQ(call("menu|is_checked", args(pair)).value, c.checked) << c.id;
    EXPECT_EQ(call("menu|text", args(pair)).value, c.text) << c.id;
  }
  EXPECT_TRUE(call("menu|get", args(menu, {{"id", "nothing"}})).value.is_null());
  // A separator is a predefined item without text.
  Json sep = Json::array({items.value[2][0], "Predefined"});
  EXPECT_EQ(call("menu|text", args(sep)).value, "");
}

// Follows choices from the popup to the page's channel. The delivery count adds up over the whole
// test, so later expectations include the earlier choices.
TEST_F(MenuPluginTest, ChoosingDeliversTheIdToTheCreatorAfterFlippingTheMark) {
  Json menu = pet_menu(100);
  // Handlers: 100 preferences, 101 toggle-visible, 102 separator, 103 pass-through.
  popups_->pick = "pass-through";
  // A null window means the calling page's own window, here "main", and a null `at` means that no
  // position is passed on.
  Answer popped = call("menu|popup", args(menu, {{"window", nullptr}, {"at", nullptr}}));
  ASSERT_TRUE(popped.ok) << popped.error;
  EXPECT_EQ(popups_->shownOver, std::vector<std::string>{"main"});
  ASSERT_EQ(delivered().size(), 1u);
  EXPECT_EQ(delivered()[0], (std::pair<int, Json>{103, "pass-through"}));
  Json pass = call("menu|get", args(menu, {{"id", "pass-through"}})).value;
  // The item was built unchecked, so true here means that the choice flipped it exactly once or an
  // odd number of times; the single delivery above fits one choice.
  EXPECT_EQ(call("menu|is_checked", args(Json::array({pass[0], "Check"}))).value, true);

  // A disabled item delivers nothing; a plain item delivers its id once.
  Json toggle = call("menu|get", args(menu, {{"id", "toggle-visible"}})).value;
  Json togglePair = Json::array({toggle[0], "MenuItem"});
  ASSERT_TRUE(call("menu|set_enabled", args(togglePair, {{"enabled", false}})).ok);
  EXPECT_EQ(call("menu|is_enabled", args(togglePair)).value, false);
  popups_->pick = "toggle-visible";
  call("menu|popup", args(menu));
  // Still 1: that is the earlier "pass-through" choice, and the disabled item added nothing.
  EXPECT_EQ(delivered().size(), 1u);
  call("menu|set_enabled", args(togglePair, {{"enabled", true}}));
  call("menu|popup", args(menu));
  ASSERT_EQ(delivered().size(), 2u);
  EXPECT_EQ(delivered()[1], (std::pair<int, Json>{101, "toggle-visible"}));

  // Over another window by label; an unknown label is refused.
  popups_->pick.reset();
  EXPECT_TRUE(call("menu|popup", args(menu, {{"window", "preference"}})).ok);
  EXPECT_EQ(popups_->shownOver.back(), "preference");
  EXPECT_EQ(call("menu|popup", args(menu, {{"window", "nowhere"}})).error, "window not found: nowhere");
}

// Tracks the list as a string of ids: "a", then "ab" after append and "cab" after prepend.
TEST_F(MenuPluginTest, ItemListEdits) {
  Json a = item("MenuItem", {{"id", "a"}, {"text", "A"}});
  Json b = item("MenuItem", {{"id", "b"}, {"text", "B"}});
  Json c = item("Check", {{"id", "c"}, {"text", "C"}});
  Json menu = item("Menu", {{"items", Json::array({a})}});
  auto ids = [&] {
    std::string out;
    for (const Json& t : call("menu|items", args(menu)).value) out += t[2].get<std::string>();
    return out;
  };
  ASSERT_TRUE(call("menu|append", args(menu, {{"items", Json::array({b})}})).ok);
  ASSERT_TRUE(call("menu|prepend", args(menu, {{"items", Json::array({c})}})).ok);
  EXPECT_EQ(ids(), "cab");
  // Puts b in a second time, giving "cbab". The remove that follows takes out the first b only,
  // which leaves "cab".
  ASSERT_TRUE(call("menu|insert", args(menu, {{"items", Json::array({b})}, {"position", 1}})).ok);
  EXPECT_EQ(ids(), "cbab");
  EXPECT_TRUE(call("menu|remove", args(menu, {{"item", b}})).ok);
  EXPECT_EQ(ids(), "cab");
  Answer removed = call("menu|remove_at", args(menu, {{"position", 0}}));
  // The rid is the one that item() returned for c: taking a node out of a menu does not take it
  // out of the page's table.
  EXPECT_EQ(removed.value, Json::array({c[0], "Check", "c"}));
  EXPECT_EQ(ids(), "ab");
  // Two items are left, so position 9 is past the end; remove_at answers null where insert would
  // give an error.
  EXPECT_TRUE(call("menu|remove_at", args(menu, {{"position", 9}})).value.is_null());

  // A submenu cannot be put inside itself, directly or through another submenu.
  Json inner = item("Submenu", {{"text", "inner"}});
  Json outer = item("Submenu", {{"text", "outer"}, {"items", Json::array({inner})}});
  // outer already holds inner, so putting outer into inner would close a ring through two nodes.
  EXPECT_EQ(call("menu|append", args(inner, {{"items", Json::array({outer})}})).error, "a menu cannot contain itself");
  EXPECT_EQ(call("menu|append", args(outer, {{"items", Json::array({outer})}})).error, "a menu cannot contain itself");
  // The refused append must leave the list untouched, not just report an error.
  EXPECT_EQ(call("menu|items", args(inner)).value, Json::array());
}

// Runs one refusal per row against three valid nodes. For the insert row the menu is empty, so 0
// is its one valid position and 2 is out of range.
TEST_F(MenuPluginTest, BadArgumentsAreRefusedWithClearTexts) {
  Json plain = item("MenuItem", {{"text", "x"}});
  Json check = item("Check", {{"text", "y"}});
  Json menu = item("Menu", Json::object());
  std::string rid = plain[0].dump();
  struct Case {
    const char* cmd;
    Json args;
    std::string error;  // prefix
  };
  const Case cases[] = {
      {"menu|new", {{"kind", "Radio"}, {"options", Json::object()}}, "invalid args: unknown item kind Radio"},
      {"menu|new", {{"kind", "Predefined"}, {"options", Json::object()}}, "invalid args: a predefined item needs `item`"},
      {"menu|new", {{"kind", "Predefined"}, {"options", {{"item", "Teleport"}}}}, "invalid args: unknown predefined item"},
      {"menu|new", {{"kind", "MenuItem"}, {"options", {{"text", 5}}}}, "invalid args `options.text`"},
      {"menu|new", {{"kind", "MenuItem"}, {"options", {{"text", "q"}, {"accelerator", "Ctrl+Nope"}}}},
       "invalid accelerator \"Ctrl+Nope\""},
      {"menu|new", {{"kind", "Menu"}, {"options", {{"items", Json::array({Json::array({999, "MenuItem"})})}}}},
       "resource not found: 999"},
      {"menu|new", {{"kind", "Menu"}, {"options", {{"items", Json::array({"x"})}}}},
       "invalid args: menu items must be [rid, kind] pairs"},
      // The kind must be the item's own.
      {"menu|text", {{"rid", plain[0]}, {"kind", "Check"}}, "resource not found: " + rid},
      {"menu|is_checked", {{"rid", plain[0]}, {"kind", "MenuItem"}}, "resource not found: " + rid},
      {"menu|append", {{"rid", plain[0]}, {"kind", "MenuItem"}, {"items", Json::array()}}, "resource not found: " + rid},
      {"menu|insert", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", Json::array({check})}, {"position", 2}},
       "position 2 is out of range"},
      {"menu|set_icon", {{"rid", plain[0]}, {"kind", "MenuItem"}, {"icon", 999}}, "resource id 999 is invalid"},
      {"menu|set_checked", {{"rid", check[0]}, {"kind", "Check"}, {"checked", "yes"}}, "invalid args `checked`"},
      // No menu bars or macOS menus here: said plainly, not pretended.
      {"menu|set_as_app_menu", {{"rid", menu[0]}}, "menu bars are not available on this desktop"},
      {"menu|set_as_window_menu", {{"rid", menu[0]}, {"window", "main"}}, "menu bars are not available on this desktop"},
      {"menu|set_as_help_menu_for_nsapp", {{"rid", menu[0]}}, "`set_as_help_menu_for_nsapp` is only available on macOS"},
      {"menu|set_as_app_menu", {{"rid", plain[0]}}, "resource not found: " + rid},
  };
  for (const Case& c : cases) {
    Answer a = call(c.cmd, c.args);
    EXPECT_FALSE(a.ok) << c.cmd << " " << c.args.dump();
    // Compares just the start of the error, because some messages go on with the JSON library's
    // own words or the dumped value.
    EXPECT_EQ(a.error.substr(0, c.error.size()), c.error) << c.cmd << " " << c.args.dump();
  }
  // Another page cannot use these rids.
  EXPECT_FALSE(call("menu|text", {{"rid", plain[0]}, {"kind", "MenuItem"}}, "preference").ok);
}

TEST_F(MenuPluginTest, FieldsFollowTheirSetters) {
  Json check = item("Check", {{"id", "c"}, {"text", "old"}, {"accelerator", "CmdOrCtrl+Q"}});
  // Setting true, false and true again shows that the value is stored as given and not toggled.
  for (bool v : {true, false, true}) {
    ASSERT_TRUE(call("menu|set_checked", args(check, {{"checked", v}})).ok);
    EXPECT_EQ(call("menu|is_checked", args(check)).value, v);
  }
  call("menu|set_text", args(check, {{"text", "新的"}}));
  EXPECT_EQ(call("menu|text", args(check)).value, "新的");
  EXPECT_TRUE(call("menu|set_accelerator", args(check, {{"accelerator", nullptr}})).ok);
  // The object form carries details for the label, and no text is given, so the name "Cat" yields
  // "About Cat".
  Json about = item("Predefined", {{"item", {{"About", {{"name", "Cat"}}}}}});
  EXPECT_EQ(call("menu|text", args(about)).value, "About Cat");
  EXPECT_EQ(call("menu|text", args(item("Predefined", {{"item", "SelectAll"}}))).value, "Select All");
  Answer def = call("menu|create_default", Json::object());
  ASSERT_TRUE(def.ok);
  // create_default answers [rid, id] without a kind, so the arguments are written out here instead
  // of going through args().
  EXPECT_EQ(call("menu|items", {{"rid", def.value[0]}, {"kind", "Menu"}}).value, Json::array());
}

TEST_F(MenuPluginTest, ClosedAndReloadedPagesLoseTheirItems) {
  Json menu = pet_menu(100);
  // A weak_ptr, so that the test itself does not keep the node alive.
  std::weak_ptr<menu::Node> node = shell_->resources("main").get<menu::Node>(menu[0].get<ResourceId>());
  ASSERT_FALSE(node.expired());
  // Closing every rid the page made frees the whole tree (nothing else holds it).
  std::vector<ResourceId> rids;
  // The menu is made last and so has the highest rid; counting from 1 up to it covers its items
  // too. Closing an item's rid alone does not free it while a parent still lists it.
  for (ResourceId r = 1; r <= menu[0].get<ResourceId>(); ++r) rids.push_back(r);
  for (ResourceId r : rids) call("resources|close", {{"rid", r}});
  EXPECT_TRUE(node.expired());
  EXPECT_EQ(shell_->resources("main").size(), 0u);

  // A popup choice after the page reloaded goes nowhere.
  Json again = pet_menu(100);
  // A strong reference keeps the tree alive past the reload, as a native menu still on screen
  // might.
  auto held = shell_->resources("main").get<menu::Node>(again[0].get<ResourceId>());
  shell_->page_loading("main");
  EXPECT_FALSE(call("menu|items", args(again)).ok);
  // "quit" is enabled and has a handler, so the choice does reach the send; the channel it uses
  // was recorded before the reload.
  menu::deliver_choice(*held->find("quit"), *shell_);
  EXPECT_TRUE(delivered().empty());
}

}  // namespace
}  // namespace purrbox::shell::testing
