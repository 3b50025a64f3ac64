// Menus on GTK: GtkMenus drawn from the node tree, choices delivered back to the pages, popups
// at the pointer over a shell window.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string_view>

#include "shell/plugins/menu/menu_plugin.h"

namespace purrbox::shell::menu {

// True once the GTK backend opened its display (the headless backend never does).
bool gtk_available();

// Replaces the children of `shell` with widgets for the items of `container`.
void fill_gtk_menu(GtkMenuShell* shell, const Node& container, AppHandle& app);
// A new GtkMenu for `container`; the caller owns the one reference (already sunk).
GtkWidget* build_gtk_menu(const Node& container, AppHandle& app);

// What the GTK widgets show, as [{kind, id, text, enabled, checked?, accelerator?, items?}].
Json describe_gtk_menu(GtkMenuShell* shell);
// The item widget drawn for the node with this id, searched through submenus; nullptr if none.
GtkWidget* find_gtk_item(GtkMenuShell* shell, std::string_view id);

// Popups over shell windows; nullptr without a display.
std::unique_ptr<MenuPopups> make_gtk_popups(AppHandle& app);

// The popup menus on screen now (for the test control channel), oldest first.
std::vector<GtkWidget*> open_gtk_popups();

}  // namespace purrbox::shell::menu
