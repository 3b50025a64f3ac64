/*
 * Serves the page commands on tray icons and keeps one shared TrayIcon per id in icons_. A command
 * finds its icon through a rid that belongs to the calling window's resource table, changes the
 * TrayState first and then hands the native icon a bit naming what changed. Rids differ from page
 * to page but lead to the same icon, so a change from one window is seen by the others. Factories
 * must be set before init, which otherwise asks the desktop for one.
 */
#include "shell/plugins/tray/tray_plugin.h"

#include "shell/core/desktop.h"
#include "shell/plugins/tray/icon_file.h"
#include "shell/plugins/menu/menu_plugin.h"

namespace purrbox::shell {
namespace {

// What a window's resource table holds for an icon. It shares ownership, so after remove_by_id the
// TrayIcon lives on behind old rids and icon_arg can still read its id and removed flag.
class TrayHandle final : public Resource {
 public:
  explicit TrayHandle(std::shared_ptr<TrayIcon> icon) : icon(std::move(icon)) {}
  std::shared_ptr<TrayIcon> icon;
};

// Reads one field of `options`. A missing field and an explicit null both give nullopt; a wrong
// type, such as {"tooltip": 3}, becomes a CommandError that names `options.tooltip` instead of a
// bare JSON exception.
template <class T>
std::optional<T> option(const Json& options, const char* key) {
  auto it = options.find(key);
  if (it == options.end() || it->is_null()) return std::nullopt;
  try {
    return it->template get<T>();
  } catch (const nlohmann::json::exception& e) {
    throw CommandError("invalid args `options." + std::string(key) + "` for command `new`: " + e.what());
  }
}

// For setters where leaving the text out, or sending null, clears it.
std::optional<std::string> optional_text(const Invocation& inv, const char* key) {
  auto it = inv.args.find(key);
  if (it == inv.args.end() || it->is_null()) return std::nullopt;
  return arg<std::string>(inv, key);
}

// Null means no menu, which is how set_menu takes one away. A single menu item is refused, since
// the icon needs a container to open.
std::shared_ptr<menu::Node> menu_pair(AppHandle& app, const std::string& label, const Json& pair) {
  if (pair.is_null()) return nullptr;
  auto node = menu::node_from_pair(app, label, pair);
  if (!node->is_container()) throw CommandError("invalid args: a tray menu must be a menu");
  return node;
}

std::shared_ptr<Image> image_in(AppHandle& app, const std::string& label, const Json& rid) {
  if (rid.is_null()) return nullptr;
  // The range is checked before the cast below: a number too large for ResourceId would otherwise
  // be narrowed and could name some other resource.
  if (!rid.is_number_unsigned() || rid.get<std::uint64_t>() > std::numeric_limits<ResourceId>::max())
    throw CommandError("invalid args `icon`: expected an image resource id, found " + rid.dump());
  auto image = app.resources(label).get<Image>(static_cast<ResourceId>(rid.get<std::uint64_t>()));
  if (!image) throw CommandError("resource id " + rid.dump() + " is invalid");
  return image;
}

// Icon files are written there: an absolute folder, never one relative to wherever we run, one
// that is there already (nothing is made along a page's path), and none that other users may
// write in (they could put links at the icon files' names).
std::optional<std::string> temp_dir(const std::optional<std::string>& path) {
  if (path && (path->empty() || (*path)[0] != '/'))
    throw CommandError("invalid args `path`: the icon folder must be an absolute path");
  if (path) {
    if (Status s = tray::check_icon_folder(*path); !s) throw CommandError("invalid args `path`: " + s.error());
  }
  return path;
}

}  // namespace

TrayPlugin::TrayPlugin() : CommandPlugin("tray") {
  command("new", [this](const Invocation& inv) -> Json {
    Json options = arg_or<Json>(inv, "options", Json::object());
    if (!options.is_object()) throw CommandError("invalid args `options` for command `new`: expected an object");
    std::string id = option<std::string>(options, "id").value_or("");
    if (id.empty()) {
      // A page may already have taken a name of this form, so the loop goes on until one is free:
      // with `tray-1` taken and serial_ at 0, it tries `tray-1`, then settles on `tray-2`. serial_
      // only grows, so this loop does not hand out a number twice.
      do id = "tray-" + std::to_string(++serial_);
      while (icons_.count(id));
    }
    // The two pages set the icon up at about the same time: the second one gets the first's icon.
    auto it = icons_.find(id);
    // For an id that exists, the remaining options and the handler are ignored; only create reads
    // them.
    auto icon = it != icons_.end() ? it->second : create(inv, id, options);
    return Json::array({rid_for(inv, icon), id});
  });
  command("get_by_id", [this](const Invocation& inv) -> Json {
    auto it = icons_.find(arg<std::string>(inv, "id"));
    if (it == icons_.end()) return nullptr;
    return rid_for(inv, it->second);
  });
  // Removing an unknown id also succeeds with null, so both pages may remove the same icon.
  command("remove_by_id", [this](const Invocation& inv) -> Json {
    auto it = icons_.find(arg<std::string>(inv, "id"));
    if (it == icons_.end()) return nullptr;
    // The flag is for pages whose handles outlive the map entry; resetting native here takes the
    // icon down now, without waiting for those handles to go.
    it->second->removed = true;
    it->second->native.reset();
    icons_.erase(it);
    return nullptr;
  });

  command("set_icon", [this](const Invocation& inv) -> Json {
    auto icon = icon_arg(inv);
    icon->state.icon = image_in(app(), inv.label, arg_or<Json>(inv, "icon", Json()));
    icon->update(kTrayIcon);
    return nullptr;
  });
  command("set_icon_with_as_template", [this](const Invocation& inv) -> Json {
    auto icon = icon_arg(inv);
    // Both arguments are read before the state is touched, so a bad image rid or a missing
    // `asTemplate` leaves the old icon and flag in place.
    auto image = image_in(app(), inv.label, arg_or<Json>(inv, "icon", Json()));
    icon->state.iconAsTemplate = arg<bool>(inv, "asTemplate");
    icon->state.icon = image;
    icon->update(kTrayIcon);
    return nullptr;
  });
  command("set_icon_as_template", [this](const Invocation& inv) -> Json {
    // Template icons (drawn in the menu bar's colour) exist on macOS only; the flag is kept.
    icon_arg(inv)->state.iconAsTemplate = arg<bool>(inv, "asTemplate");
    return nullptr;
  });
  command("set_menu", [this](const Invocation& inv) -> Json {
    auto icon = icon_arg(inv);
    // The state shares ownership of the menu, so the page may close its own rid while the icon
    // still uses the tree. Assigning here drops the icon's hold on the menu it had before.
    icon->state.menu = menu_pair(app(), inv.label, arg_or<Json>(inv, "menu", Json()));
    icon->update(kTrayMenu);
    return nullptr;
  });
  command("set_tooltip", [this](const Invocation& inv) -> Json {
    auto icon = icon_arg(inv);
    icon->state.tooltip = optional_text(inv, "tooltip");
    icon->update(kTrayTooltip);
    return nullptr;
  });
  command("set_title", [this](const Invocation& inv) -> Json {
    auto icon = icon_arg(inv);
    icon->state.title = optional_text(inv, "title");
    icon->update(kTrayTitle);
    return nullptr;
  });
  command("set_visible", [this](const Invocation& inv) -> Json {
    auto icon = icon_arg(inv);
    icon->state.visible = arg<bool>(inv, "visible");
    icon->update(kTrayVisible);
    return nullptr;
  });
  command("set_show_menu_on_left_click", [this](const Invocation& inv) -> Json {
    auto icon = icon_arg(inv);
    icon->state.showMenuOnLeftClick = arg<bool>(inv, "onLeft");
    icon->update(kTrayLeftClick);
    return nullptr;
  });
  command("set_temp_dir_path", [this](const Invocation& inv) -> Json {
    auto icon = icon_arg(inv);
    icon->state.tempDirPath = temp_dir(optional_text(inv, "path"));
    // Sent as an icon change because the folder is where the icon files are written.
    icon->update(kTrayIcon);
    return nullptr;
  });
}

// desktop_ is set only when init took the desktop's factory, so a plugin given its own factory has
// nobody to tell. The desktop parts must still exist at this point.
TrayPlugin::~TrayPlugin() {
  if (desktop_) desktop_->tray_plugin_gone();
}

void TrayPlugin::init(const Json& settings, AppHandle& app) {
  CommandPlugin::init(settings, app);
  // A factory set beforehand wins, and the desktop is then left out altogether. With no factory
  // from either side the commands still work on the state, but native stays null and
  // TrayIcon::update does nothing.
  if (factory_) return;
  DesktopParts& desktop = app.desktop();
  factory_ = desktop.tray_icons();
  if (!factory_) return;
  desktop_ = &desktop;
  desktop.tray_plugin_ready(*this, app);
}

// The entries stay in icons_, so find and old rids keep working; updates to them then change the
// state alone.
void TrayPlugin::on_exit() {
  // Takes the icons off the panel and deletes their icon files.
  for (auto& [id, icon] : icons_) icon->native.reset();
}

// The map's std::less<> allows the look-up without building a std::string. The pointer is not
// owning: do not keep it across a removal.
TrayIcon* TrayPlugin::find(std::string_view id) const {
  auto it = icons_.find(id);
  return it == icons_.end() ? nullptr : it->second.get();
}

// Tells two failures apart: a rid with no handle in this window's table (999 gives `resource not
// found: 999`) and a handle whose icon has been removed.
std::shared_ptr<TrayIcon> TrayPlugin::icon_arg(const Invocation& inv) {
  auto rid = arg<ResourceId>(inv, "rid");
  auto handle = app().resources(inv.label).get<TrayHandle>(rid);
  if (!handle) throw CommandError("resource not found: " + std::to_string(rid));
  if (handle->icon->removed) throw CommandError("tray icon `" + handle->icon->state.id + "` was removed");
  return handle->icon;
}

// Gives the calling page its rid for the icon, reusing the one it has. The key pairs label and
// page, so a reloaded window gets a new rid. The early return also keeps the hosted event to calls
// that add a handle.
ResourceId TrayPlugin::rid_for(const Invocation& inv, const std::shared_ptr<TrayIcon>& icon) {
  ResourceTable& table = app().resources(inv.label);
  auto key = std::make_pair(inv.label, inv.page);
  if (auto it = icon->rids.find(key); it != icon->rids.end()) {
    auto held = table.get<TrayHandle>(it->second);
    // The page may have closed the remembered rid, so it counts only while the table still has a
    // handle to this very icon.
    if (held && held->icon == icon) return it->second;
  }
  // Entries of earlier page loads of this window are stale.
  std::erase_if(icon->rids, [&](const auto& e) { return e.first.first == inv.label; });
  ResourceId rid = table.add(std::make_shared<TrayHandle>(icon));
  icon->rids[key] = rid;
  // Whether the desktop shows the icon at all: the page may have to offer another way back.
  if (icon->native)
    app().emit_to(EventTarget{EventTarget::Kind::AnyLabel, inv.label}, kTrayHostedEvent,
                  Json{{"id", icon->state.id}, {"hosted", icon->native->hosted()}});
  return rid;
}

// What can fail on a page's arguments comes before the factory call and the insertion, so a
// refused `new` shows no icon and leaves the id free. The caller has already checked that the id
// is not taken.
std::shared_ptr<TrayIcon> TrayPlugin::create(const Invocation& inv, const std::string& id, const Json& options) {
  auto icon = std::make_shared<TrayIcon>();
  TrayState& s = icon->state;
  s.id = id;
  s.icon = image_in(app(), inv.label, options.contains("icon") ? options["icon"] : Json());
  s.menu = menu_pair(app(), inv.label, options.contains("menu") ? options["menu"] : Json());
  s.tooltip = option<std::string>(options, "tooltip");
  s.title = option<std::string>(options, "title");
  // `showMenuOnLeftClick` wins over `menuOnLeftClick`, and true is the default:
  // {"menuOnLeftClick": false} alone gives false. Both are read either way, so a wrong type in the
  // second is refused even when the first is given.
  s.showMenuOnLeftClick =
      option<bool>(options, "showMenuOnLeftClick").value_or(option<bool>(options, "menuOnLeftClick").value_or(true));
  s.iconAsTemplate = option<bool>(options, "iconAsTemplate").value_or(false);
  s.tempDirPath = temp_dir(option<std::string>(options, "tempDirPath"));
  // The handler sits beside `options`, not inside it, and is bound to the page that created the
  // icon.
  if (auto h = inv.args.find("handler"); h != inv.args.end() && !h->is_null())
    s.handler = Channel{inv.label, inv.page, arg<std::uint64_t>(inv, "handler")};
  if (factory_) icon->native = factory_(s, app());
  icons_.emplace(id, icon);
  return icon;
}

}  // namespace purrbox::shell
