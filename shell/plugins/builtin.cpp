#include "shell/plugins/builtin.h"

#include "shell/plugins/event/event_plugin.h"
#include "shell/plugins/resources/resources_plugin.h"
// HAS_<LIBRARY> is set by shell/CMakeLists.txt for each plugin library that is part of the build.
#ifdef HAS_PURRBOX_PATH_PLUGIN
#include "shell/plugins/path/path_plugin.h"
#endif
#ifdef HAS_PURRBOX_WINDOW_PLUGIN
#include "shell/plugins/window/window_plugin.h"
#endif
#ifdef HAS_PURRBOX_WEBVIEW_PLUGIN
#include "shell/plugins/webview/webview_plugin.h"
#endif
#ifdef HAS_PURRBOX_APP_PLUGIN
#include "shell/plugins/app/app_plugin.h"
#endif
#ifdef HAS_PURRBOX_IMAGE_PLUGIN
#include "shell/plugins/image/image_plugin.h"
#endif
#ifdef HAS_PURRBOX_MENU_PLUGIN
#include "shell/plugins/menu/menu_plugin.h"
#endif
#ifdef HAS_PURRBOX_TRAY_PLUGIN
#include "shell/plugins/tray/tray_plugin.h"
#endif

namespace purrbox::path {}
namespace purrbox::shell {
using namespace purrbox::path;

// Order: path, event, window, webview, app, resources, image, menu, tray.
std::vector<std::unique_ptr<Plugin>> builtin_plugins() {
  std::vector<std::unique_ptr<Plugin>> out;
#ifdef HAS_PURRBOX_PATH_PLUGIN
  out.push_back(std::make_unique<PathPlugin>());
#endif
  out.push_back(std::make_unique<EventPlugin>());
#ifdef HAS_PURRBOX_WINDOW_PLUGIN
  out.push_back(std::make_unique<WindowPlugin>());
#endif
#ifdef HAS_PURRBOX_WEBVIEW_PLUGIN
  out.push_back(std::make_unique<WebviewPlugin>());
#endif
#ifdef HAS_PURRBOX_APP_PLUGIN
  out.push_back(std::make_unique<AppPlugin>());
#endif
  out.push_back(std::make_unique<ResourcesPlugin>());
#ifdef HAS_PURRBOX_IMAGE_PLUGIN
  out.push_back(std::make_unique<ImagePlugin>());
#endif
#ifdef HAS_PURRBOX_MENU_PLUGIN
  out.push_back(std::make_unique<MenuPlugin>());
#endif
#ifdef HAS_PURRBOX_TRAY_PLUGIN
  out.push_back(std::make_unique<TrayPlugin>());
#endif
  return out;
}

}  // namespace purrbox::shell
