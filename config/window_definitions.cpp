/*
 * Supplies the two window records the application context carries. main_window() writes out a
 * complete record, and preference_window() copies it and overrides 17 keys, so a change to any
 * other key in the first reaches both windows. The window test relies on exactly this split: a key
 * that comes to differ must be added to its list of copied keys.
 */
#include "config/app_context.h"

namespace purrbox::config {

// The data is written in the shell's types.
using namespace shell;

namespace {

// Every key set, so the record reads like the configuration it stands for.
WindowDefinition main_window() {
  // Assigns 61 keys, as many as the test counts in kWindowDefinitionKeys; a key added to the type
  // belongs here too.
  WindowDefinition w;
  w.label = "main";
  w.create = true;
  w.url = {WindowUrl::Kind::App, "/"};
  w.userAgent = std::nullopt;
  w.dragDropEnabled = true;
  w.center = false;
  // With center false as well, the record asks for no particular place on the screen.
  w.x = std::nullopt;
  w.y = std::nullopt;
  w.width = 320;
  w.height = 320;
  w.minWidth = 160;
  w.minHeight = 160;
  w.maxWidth = std::nullopt;
  w.maxHeight = std::nullopt;
  w.preventOverflow = std::nullopt;
  w.resizable = false;
  w.maximizable = false;
  w.minimizable = true;
  w.closable = true;
  w.title = "PurrBox";
  w.fullscreen = false;
  w.focus = false;
  w.focusable = true;
  w.transparent = true;
  w.maximized = false;
  w.visible = true;
  w.decorations = false;
  w.alwaysOnBottom = false;
  w.alwaysOnTop = true;
  w.visibleOnAllWorkspaces = false;
  w.contentProtected = false;
  w.skipTaskbar = true;
  w.windowClassname = std::nullopt;
  w.theme = std::nullopt;
  w.titleBarStyle = TitleBarStyle::Visible;
  w.trafficLightPosition = std::nullopt;
  w.hiddenTitle = false;
  w.acceptFirstMouse = false;
  w.tabbingIdentifier = std::nullopt;
  w.additionalBrowserArgs = std::nullopt;
  w.shadow = false;
  w.windowEffects = std::nullopt;
  w.incognito = false;
  w.parent = std::nullopt;
  w.proxyUrl = std::nullopt;
  w.zoomHotkeysEnabled = false;
  w.browserExtensionsEnabled = false;
  w.useHttpsScheme = false;
  w.devtools = std::nullopt;
  w.backgroundColor = std::nullopt;
  w.backgroundThrottling = std::nullopt;
  w.javascriptDisabled = false;
  w.allowLinkPreview = true;
  w.disableInputAccessoryView = false;
  w.dataDirectory = std::nullopt;
  w.dataStoreIdentifier = std::nullopt;
  w.scrollBarStyle = ScrollBarStyle::Default;
  w.activityName = std::nullopt;
  w.createdByActivityName = std::nullopt;
  w.requestedBySceneIdentifier = std::nullopt;
  w.generalAutofillEnabled = true;
  return w;
}

WindowDefinition preference_window() {
  WindowDefinition w = main_window();
  w.label = "preference";
  w.url = {WindowUrl::Kind::App, "/preference"};
  w.center = true;
  w.width = 860;
  w.height = 620;
  // Must be overridden along with the size, or the inherited minimum of 160 by 160 would apply.
  w.minWidth = 720;
  w.minHeight = 520;
  w.resizable = true;
  w.maximizable = true;
  w.title = "PurrBox 设置";
  w.focus = true;
  w.transparent = false;
  // Created hidden, so the window stays out of sight until something shows it.
  w.visible = false;
  w.decorations = true;
  w.alwaysOnTop = false;
  w.skipTaskbar = false;
  w.shadow = true;
  return w;
}

}  // namespace

// The order counts: the window test takes "main" at index 0 and "preference" at 1.
std::vector<WindowDefinition> window_definitions() { return {main_window(), preference_window()}; }

}  // namespace purrbox::config
