// Test control ops for the tray and popups (only when the test control channel is on):
//   {"op":"tray","id":"purrbox-tray"}   -> {"ok":true,"tray":{id, mode: "indicator"|"status-icon"|
//        "pending", registered, visible, tooltip, title, showMenuOnLeftClick, icon: {width, height}|
//        null, iconName, menu: [{kind, id, text, enabled, checked?, items?}]}}  (what the icon shows)
//   {"op":"tray_activate","id":"purrbox-tray","item":"toggle-visible"}   chooses a menu item as a
//        click on it does (id defaults to "purrbox-tray")
//   {"op":"menu_popups"}                 -> {"ok":true,"popups":[menu tree, ...]} (menus on screen)
//   {"op":"menu_choose","item":id|null}  chooses an item of the newest popup (null: dismiss it)
#pragma once

#include "shell/core/app.h"

namespace purrbox::shell {

class TrayPlugin;

void register_tray_test_ops(TrayPlugin& plugin, AppHandle& app);
void unregister_tray_test_ops();

}  // namespace purrbox::shell
