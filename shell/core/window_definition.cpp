/*
 * Defines the key-name table that the header only declares, so every file that includes the header
 * shares this one array.
 */
#include "shell/core/window_definition.h"

namespace purrbox::shell {

// The names stand in WindowDefinition's member order, "label" first. The size is repeated in the
// header's declaration; a name dropped without lowering it would leave a null pointer in the last
// slot.
const std::array<const char*, 61> kWindowDefinitionKeys = {
    "label", "create", "url", "userAgent", "dragDropEnabled", "center", "x", "y", "width", "height",
    "minWidth", "minHeight", "maxWidth", "maxHeight", "preventOverflow", "resizable", "maximizable",
    "minimizable", "closable", "title", "fullscreen", "focus", "focusable", "transparent", "maximized",
    "visible", "decorations", "alwaysOnBottom", "alwaysOnTop", "visibleOnAllWorkspaces",
    "contentProtected", "skipTaskbar", "windowClassname", "theme", "titleBarStyle",
    "trafficLightPosition", "hiddenTitle", "acceptFirstMouse", "tabbingIdentifier",
    "additionalBrowserArgs", "shadow", "windowEffects", "incognito", "parent", "proxyUrl",
    "zoomHotkeysEnabled", "browserExtensionsEnabled", "useHttpsScheme", "devtools", "backgroundColor",
    "backgroundThrottling", "javascriptDisabled", "allowLinkPreview", "disableInputAccessoryView",
    "dataDirectory", "dataStoreIdentifier", "scrollBarStyle", "activityName", "createdByActivityName",
    "requestedBySceneIdentifier", "generalAutofillEnabled"};

}  // namespace purrbox::shell
