/*
 * Adds four ops to the test control channel that inspect and drive tray icons and open popup
 * menus. Each handler answers before it returns. The two tray handlers keep a reference to the
 * plugin, so unregister_tray_test_ops() has to run before the plugin is destroyed.
 */
#include "shell/gtk/tray_test_ops.h"

#include <gtk/gtk.h>

#include "shell/gtk/test_control.h"
#include "shell/gtk/gtk_menu.h"
#include "shell/plugins/tray/tray_plugin.h"

namespace purrbox::shell {
namespace {

using nlohmann::json;

json failure(const std::string& error) { return {{"ok", false}, {"error", error}}; }

// Relies on open_gtk_popups() listing the newest popup last; null when none is open.
GtkWidget* newest_popup() {
  auto open = menu::open_gtk_popups();
  return open.empty() ? nullptr : open.back();
}

}  // namespace

void register_tray_test_ops(TrayPlugin& plugin, AppHandle&) {
  register_test_op("tray", [&plugin](const json& req, std::function<void(json)> answer) {
    std::string id = req.value("id", "purrbox-tray");
    TrayIcon* icon = plugin.find(id);
    // An icon can be known to the plugin without having a native part, and a test gets the same
    // error for both cases.
    if (!icon || !icon->native) return answer(failure("no tray icon " + id));
    answer({{"ok", true}, {"tray", icon->native->describe()}});
  });
  register_test_op("tray_activate", [&plugin](const json& req, std::function<void(json)> answer) {
    std::string id = req.value("id", "purrbox-tray");
    TrayIcon* icon = plugin.find(id);
    if (!icon || !icon->native) return answer(failure("no tray icon " + id));
    Status s = icon->native->activate(req.value("item", ""));
    answer(s ? json{{"ok", true}} : failure(s.error()));
  });
  register_test_op("menu_popups", [](const json&, std::function<void(json)> answer) {
    json list = json::array();
    for (GtkWidget* m : menu::open_gtk_popups()) list.push_back(menu::describe_gtk_menu(GTK_MENU_SHELL(m)));
    answer({{"ok", true}, {"popups", list}});
  });
  register_test_op("menu_choose", [](const json& req, std::function<void(json)> answer) {
    GtkWidget* top = newest_popup();
    if (!top) return answer(failure("no menu is open"));
    // A missing item counts as null and dismisses the popup. This must be settled before the get
    // below, which throws on anything but a string.
    if (!req.contains("item") || req["item"].is_null()) {
      gtk_menu_shell_cancel(GTK_MENU_SHELL(top));
      return answer({{"ok", true}});
    }
    std::string item = req["item"].get<std::string>();
    GtkWidget* w = menu::find_gtk_item(GTK_MENU_SHELL(top), item);
    if (!w) return answer(failure("no item " + item + " in the open menu"));
    // An item's parent is the menu that holds it, so it equals top only for items at the first
    // level.
    GtkWidget* parent = gtk_widget_get_parent(w);
    if (parent == top) {
      // As a click does: the menu closes, then the item is activated.
      gtk_menu_shell_activate_item(GTK_MENU_SHELL(top), w, TRUE);
    } else {
      // An item of a submenu that is not open: close the whole menu, then activate it.
      gtk_menu_shell_deactivate(GTK_MENU_SHELL(top));
      gtk_menu_item_activate(GTK_MENU_ITEM(w));
    }
    answer({{"ok", true}});
  });
}

void unregister_tray_test_ops() {
  for (const char* op : {"tray", "tray_activate", "menu_popups", "menu_choose"}) unregister_test_op(op);
}

}  // namespace purrbox::shell
