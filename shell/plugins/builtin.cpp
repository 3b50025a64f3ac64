/*
 * Builds the shell's own plugins as a list and hands their ownership to the caller. Each call
 * makes new objects, and the place of a push_back decides where the plugin stands in the order.
 */
#include "shell/plugins/builtin.h"

#include "shell/plugins/event/event_plugin.h"
#include "shell/plugins/resources/resources_plugin.h"
#include "shell/plugins/path/path_plugin.h"
#include "shell/plugins/window/window_plugin.h"
#include "shell/plugins/webview/webview_plugin.h"
#include "shell/plugins/app/app_plugin.h"
#include "shell/plugins/image/image_plugin.h"
#include "shell/plugins/menu/menu_plugin.h"
#include "shell/plugins/tray/tray_plugin.h"

namespace purrbox::shell {

// Order: path, event, window, webview, app, resources, image, menu, tray.
std::vector<std::unique_ptr<Plugin>> builtin_plugins() {
  // unique_ptr cannot be copied out of an initializer list, so the elements are moved in one at a
  // time.
  std::vector<std::unique_ptr<Plugin>> out;
  out.push_back(std::make_unique<PathPlugin>());
  out.push_back(std::make_unique<EventPlugin>());
  out.push_back(std::make_unique<WindowPlugin>());
  out.push_back(std::make_unique<WebviewPlugin>());
  out.push_back(std::make_unique<AppPlugin>());
  out.push_back(std::make_unique<ResourcesPlugin>());
  out.push_back(std::make_unique<ImagePlugin>());
  out.push_back(std::make_unique<MenuPlugin>());
  out.push_back(std::make_unique<TrayPlugin>());
  return out;
}

}  // namespace purrbox::shell
