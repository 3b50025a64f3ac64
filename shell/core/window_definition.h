// One window's configuration. Member defaults are the values a key gets when a definition leaves
// it out; PurrBox's two windows set every key (config/window_definitions.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace purrbox::shell {

// The page a window loads: a path the shell serves from the embedded assets, or an external URL.
struct WindowUrl {
  // Takes part in the comparison below: an App and an External url with the same value are
  // unequal.
  enum class Kind { App, External } kind = Kind::App;
  std::string value = "index.html";
  bool operator==(const WindowUrl&) const = default;
};

enum class WindowTheme { Light, Dark };
enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class ScrollBarStyle { Default, FluentOverlay };
enum class BackgroundThrottling { Disabled, Suspend, Throttle };

// Used below inside optionals, so an absent colour stays distinct from one whose four bytes are
// all zero.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

struct WindowEffects {
  std::vector<std::string> effects;
  std::optional<std::string> state;
  std::optional<double> radius;
  std::optional<Rgba> color;
  // The list compares element by element in order, so {"a", "b"} and {"b", "a"} differ.
  bool operator==(const WindowEffects&) const = default;
};

struct LogicalPoint {
  double x = 0, y = 0;
  // Doubles compare exactly, with no tolerance: 0.1 + 0.2 does not equal 0.3.
  bool operator==(const LogicalPoint&) const = default;
};

inline constexpr const char* kDefaultWindowTitle = "PurrBox shell";

// Member order is also the order of kWindowDefinitionKeys. A new key needs a member here, its name
// at the same index there, and the array size raised in both the declaration and the definition.
struct WindowDefinition {
  std::string label = "main";
  bool create = true;
  WindowUrl url;
  std::optional<std::string> userAgent;
  bool dragDropEnabled = true;
  bool center = false;
  // Each coordinate is optional on its own; empty means none was given, while 0 is a real
  // position.
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> minWidth;
  std::optional<double> minHeight;
  std::optional<double> maxWidth;
  std::optional<double> maxHeight;
  // Three states: empty for a key left out, or an explicit true or false. Comparison keeps empty
  // and false apart.
  std::optional<bool> preventOverflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = kDefaultWindowTitle;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool alwaysOnBottom = false;
  bool alwaysOnTop = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  std::optional<std::string> windowClassname;
  std::optional<WindowTheme> theme;
  TitleBarStyle titleBarStyle = TitleBarStyle::Visible;
  std::optional<LogicalPoint> trafficLightPosition;
  bool hiddenTitle = false;
  bool acceptFirstMouse = false;
  std::optional<std::string> tabbingIdentifier;
  std::optional<std::string> additionalBrowserArgs;
  bool shadow = true;
  std::optional<WindowEffects> windowEffects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<std::string> proxyUrl;
  bool zoomHotkeysEnabled = false;
  bool browserExtensionsEnabled = false;
  bool useHttpsScheme = false;
  std::optional<bool> devtools;
  std::optional<Rgba> backgroundColor;
  std::optional<BackgroundThrottling> backgroundThrottling;
  bool javascriptDisabled = false;
  bool allowLinkPreview = true;
  bool disableInputAccessoryView = false;
  std::optional<std::string> dataDirectory;
  // Exactly 16 bytes when present; the type admits no other length.
  std::optional<std::array<std::uint8_t, 16>> dataStoreIdentifier;
  ScrollBarStyle scrollBarStyle = ScrollBarStyle::Default;
  std::optional<std::string> activityName;
  std::optional<std::string> createdByActivityName;
  std::optional<std::string> requestedBySceneIdentifier;
  bool generalAutofillEnabled = true;

  // Compares every member, so a new one is included without an edit here. Its type must be
  // comparable too, which is why the nested structs declare their own operator==; without that
  // this one would be deleted.
  bool operator==(const WindowDefinition&) const = default;
};

// The key names of the 61 keys, in record order (as a textual definition names them).
extern const std::array<const char*, 61> kWindowDefinitionKeys;

}  // namespace purrbox::shell
