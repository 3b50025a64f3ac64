// plugin:tray: tray icons shared by every page, one per id, each with an icon, a tooltip, a title,
// a menu and its visibility. On this desktop the icon is a StatusNotifierItem (libayatana
// appindicator) and falls back to a GtkStatusIcon where no StatusNotifier host runs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/desktop.h"
#include "shell/core/plugin.h"
#include "shell/plugins/image/image.h"
#include "shell/plugins/menu/menu_model.h"

namespace purrbox::shell {

struct TrayState {
  std::string id;
  std::shared_ptr<menu::Node> menu;  // the menu set last, whichever page set it
  std::shared_ptr<Image> icon;
  std::optional<std::string> tooltip;
  std::optional<std::string> title;
  bool visible = true;
  bool showMenuOnLeftClick = true;
  bool iconAsTemplate = false;
  std::optional<std::string> tempDirPath;
  std::optional<Channel> handler;  // tray events ({"type": "Click", ...})
};

// What changed, for NativeTray::update.
enum TrayChange : unsigned {
  kTrayMenu = 1,
  kTrayIcon = 2,
  kTrayTooltip = 4,
  kTrayTitle = 8,
  kTrayVisible = 16,
  kTrayLeftClick = 32,
  kTrayAll = 63,
};

// Told to the pages that hold an icon, as {"id", "hosted"}: whether the desktop has a place to
// show it (a StatusNotifier host, an XEmbed tray), whatever the icon's own visibility. A page
// hears it when it first gets the icon, and every page when it changes.
inline constexpr const char* kTrayHostedEvent = "purrbox-tray-hosted";

// The icon on screen, made by the backend's DesktopParts; tests put in their own.
class NativeTray {
 public:
  virtual ~NativeTray() = default;
  virtual void update(const TrayState& state, unsigned changes) = 0;
  // Whether the desktop has a place to show the icon now.
  virtual bool hosted() const { return true; }
  // What the user sees now (test control channel).
  virtual Json describe() const = 0;
  // Chooses the menu item `itemId` as a click on it does; an error text when it cannot.
  virtual Status activate(std::string_view itemId) = 0;
};

class TrayIcon {
 public:
  TrayState state;
  std::unique_ptr<NativeTray> native;
  bool removed = false;
  // The rid this icon has in each page that asked for it, so repeated look-ups add nothing.
  std::map<std::pair<std::string, std::uint64_t>, ResourceId> rids;
  void update(unsigned changes) {
    if (native) native->update(state, changes);
  }
};

class TrayPlugin final : public CommandPlugin {
 public:
  TrayPlugin();
  ~TrayPlugin() override;
  void init(const Json& settings, AppHandle& app) override;
  void on_exit() override;
  void set_native_factory(NativeTrayFactory factory) { factory_ = std::move(factory); }
  // nullptr when no icon has that id.
  TrayIcon* find(std::string_view id) const;

 private:
  std::shared_ptr<TrayIcon> icon_arg(const Invocation& inv);
  ResourceId rid_for(const Invocation& inv, const std::shared_ptr<TrayIcon>& icon);
  std::shared_ptr<TrayIcon> create(const Invocation& inv, const std::string& id, const Json& options);

  std::map<std::string, std::shared_ptr<TrayIcon>, std::less<>> icons_;
  NativeTrayFactory factory_;
  std::uint64_t serial_ = 0;
  DesktopParts* desktop_ = nullptr;  // the parts drawing this plugin's icons
};

}  // namespace purrbox::shell
