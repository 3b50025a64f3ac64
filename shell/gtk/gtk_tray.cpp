/*
 * Shows a tray icon on a GTK desktop through an AppIndicator subclass whose fallback hooks lead
 * back to the tray object, so that a GtkStatusIcon of ours can stand in for it. Each update stores
 * the new state first, then passes the parts named in the change mask to the indicator and, where
 * one exists, to the status icon. Both show the same GtkMenu, which is refilled in place from an
 * idle callback after edits and brought up to date before it is popped up or an item is activated.
 * The indicator gets its picture as a PNG file, the status icon as a pixbuf.
 */
#include "shell/gtk/gtk_tray.h"

#include <gdk/gdkx.h>
#undef Status  // Xlib's macro; our own Status type is meant below
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "shell/gtk/gtk_menu.h"
#include "shell/plugins/tray/icon_file.h"

namespace purrbox::shell {
namespace {

class GtkTray;

// The indicator carries a pointer to its GtkTray under this key. The destructor clears it, so a
// hook that runs later finds null instead of a dead object.
constexpr const char* kTrayKey = "purrbox-tray";

// AppIndicator with our own fallback: its built-in GtkStatusIcon always opens the menu on a left
// click and knows nothing of tooltips; ours follows the icon's settings.
struct PurrIndicator {
  // Must stay the first member: GObject casts the instance pointer straight to its parent type,
  // and the same goes for the class struct below.
  AppIndicator parent;
};
struct PurrIndicatorClass {
  AppIndicatorClass parent;
};

GtkStatusIcon* indicator_fallback(AppIndicator* indicator);
void indicator_unfallback(AppIndicator* indicator, GtkStatusIcon* icon);

GType purr_indicator_type() {
  // The static local registers the type once, however many trays are made; GObject refuses a
  // second type of the same name.
  static GType type = g_type_register_static_simple(
      APP_INDICATOR_TYPE, "PurrboxTrayIndicator", sizeof(PurrIndicatorClass),
      +[](gpointer klass, gpointer) {
        auto* c = static_cast<AppIndicatorClass*>(klass);
        c->fallback = indicator_fallback;
        c->unfallback = indicator_unfallback;
      },
      sizeof(PurrIndicator), nullptr, GTypeFlags(0));
  return type;
}

// An XEmbed tray runs on the screen: someone owns its manager selection.
bool xembed_tray_running() {
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen || !GDK_IS_X11_SCREEN(screen)) return false;
  Display* x = GDK_SCREEN_XDISPLAY(screen);
  // Screen 0 gives _NET_SYSTEM_TRAY_S0, the selection that a tray manager of that screen owns
  // while it runs.
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
  return XGetSelectionOwner(x, XInternAtom(x, name.c_str(), False)) != None;
}

std::string file_safe(const std::string& id) {
  // Keeps letters, digits, '-' and '_' and turns other bytes into '_', so an id cannot add a
  // folder to the path: "my tray/1" becomes "my_tray_1". The cast matters, as isalnum is undefined
  // for negative char values.
  std::string out;
  for (char c : id) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return out.empty() ? "tray" : out;
}

// Its address is held by signal handlers, the menu observer, the idle source and the indicator's
// data, so the object must not move, and the destructor has to withdraw each of them.
class GtkTray final : public NativeTray {
 public:
  GtkTray(const TrayState& state, AppHandle& app) : app_(app), id_(state.id) {
    menu_ = gtk_menu_new();
    // A new menu has a floating reference; sinking it makes it ours, to be released in the
    // destructor.
    g_object_ref_sink(menu_);
    indicator_ = APP_INDICATOR(g_object_new(purr_indicator_type(), "id", state.id.c_str(), "category",
                                            "ApplicationStatus", "icon-name", "", nullptr));
    // Set before the first update(), since the fallback hook can make no status icon without it.
    g_object_set_data(G_OBJECT(indicator_), kTrayKey, this);
    // Menu nodes may belong to other menus too, so an edit counts here only if the node can be
    // reached from this tray's menu.
    observer_ = menu::add_observer([this](const menu::Node& node) {
      if (state_.menu && state_.menu->reaches(&node)) queue_rebuild();
    });
    g_signal_connect(indicator_, "connection-changed", G_CALLBACK(+[](AppIndicator*, gboolean, gpointer self) {
      static_cast<GtkTray*>(self)->tell_if_hosted_changed();
    }), this);
    update(state, kTrayAll);
    toldHosted_ = hosted();
  }

  ~GtkTray() override {
    // The order matters: first the observer and idle source that would call into this object, then
    // the signals, then the key, so that the indicator's last unref cannot reach the tray through
    // its hooks. The menu goes after the indicator that uses it, and the icon file last.
    menu::remove_observer(observer_);
    if (rebuildSource_) g_source_remove(rebuildSource_);
    g_signal_handlers_disconnect_by_data(indicator_, this);
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
    g_object_set_data(G_OBJECT(indicator_), kTrayKey, nullptr);
    drop_status_icon();
    g_object_unref(indicator_);
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
    remove_icon_file();
  }

  void update(const TrayState& state, unsigned changes) override {
    state_ = state;
    if (changes & kTrayMenu) {
      rebuild();
      // The indicator is given the menu once, already filled. Later rebuilds change the items of
      // the same widget, so it need not be set again.
      if (!menuSet_) {
        app_indicator_set_menu(indicator_, GTK_MENU(menu_));
        menuSet_ = true;
      }
    }
    if (changes & kTrayIcon) write_icon();
    if (changes & kTrayTooltip) {
      // StatusNotifier hosts show the title where a tooltip would be; libayatana has no tooltip.
      app_indicator_set_title(indicator_, state_.tooltip.value_or("").c_str());
    }
    if (changes & kTrayTitle) app_indicator_set_label(indicator_, state_.title.value_or("").c_str(), "");
    if (changes & kTrayVisible)
      app_indicator_set_status(indicator_, state_.visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
    sync_status_icon(changes);
  }

  bool hosted() const override {
    gboolean connected = FALSE;
    g_object_get(indicator_, "connected", &connected, nullptr);
    // Any of three signs is enough: the indicator is connected, our status icon is embedded, or an
    // XEmbed tray runs on the screen. The last counts even before our icon has been embedded
    // there.
    if (connected) return true;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (statusIcon_ && gtk_status_icon_is_embedded(statusIcon_)) return true;
    G_GNUC_END_IGNORE_DEPRECATIONS
    return xembed_tray_running();
  }

  Json describe() const override {
    Json r;
    r["id"] = id_;
    r["hosted"] = hosted();
    gboolean connected = FALSE;
    g_object_get(indicator_, "connected", &connected, nullptr);
    // A status icon takes precedence over the connection; "pending" means that neither is there
    // yet.
    r["mode"] = statusIcon_ ? "status-icon" : (connected ? "indicator" : "pending");
    r["registered"] = static_cast<bool>(connected);
    if (statusIcon_) {
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      r["visible"] = static_cast<bool>(gtk_status_icon_get_visible(statusIcon_));
      // The tooltip is a copy to be freed here, while the title read below belongs to the icon and
      // must not be.
      gchar* tip = gtk_status_icon_get_tooltip_text(statusIcon_);
      r["tooltip"] = tip ? Json(tip) : Json();
      g_free(tip);
      const char* title = gtk_status_icon_get_title(statusIcon_);
      r["title"] = title && *title ? Json(title) : Json();
      r["embedded"] = static_cast<bool>(gtk_status_icon_is_embedded(statusIcon_));
      G_GNUC_END_IGNORE_DEPRECATIONS
    } else {
      r["visible"] = app_indicator_get_status(indicator_) == APP_INDICATOR_STATUS_ACTIVE;
      // Title and label are swapped back here: update() stores the tooltip as the indicator's
      // title and the title as its label.
      const char* title = app_indicator_get_title(indicator_);
      r["tooltip"] = title && *title ? Json(title) : Json();
      const char* label = app_indicator_get_label(indicator_);
      r["title"] = label && *label ? Json(label) : Json();
    }
    r["showMenuOnLeftClick"] = state_.showMenuOnLeftClick;
    r["icon"] = state_.icon ? Json{{"width", state_.icon->width()}, {"height", state_.icon->height()}} : Json();
    const char* name = app_indicator_get_icon(indicator_);
    r["iconName"] = name ? name : "";
    r["iconFile"] = iconFile_;
    r["menu"] = menu::describe_gtk_menu(GTK_MENU_SHELL(menu_));
    return r;
  }

  Status activate(std::string_view itemId) override {
    // Without this, an item added or removed since the last idle callback would be looked up in
    // the old menu.
    flush_rebuild();
    GtkWidget* item = menu::find_gtk_item(GTK_MENU_SHELL(menu_), itemId);
    if (!item) return Status::failure("no item " + std::string(itemId) + " in the tray menu");
    if (!gtk_widget_is_sensitive(item)) return Status::failure("item " + std::string(itemId) + " is disabled");
    // What the D-Bus menu server does on a click event, and GtkMenu on a click.
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    return Status();
  }

  GtkStatusIcon* make_status_icon() {
    // One status icon at a time. The new one missed the earlier updates, so it gets the whole
    // state below.
    drop_status_icon();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    statusIcon_ = gtk_status_icon_new();
    g_signal_connect(statusIcon_, "activate", G_CALLBACK(&GtkTray::on_left_click), this);
    g_signal_connect(statusIcon_, "popup-menu", G_CALLBACK(&GtkTray::on_right_click), this);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_signal_connect(statusIcon_, "notify::embedded", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
      static_cast<GtkTray*>(self)->tell_if_hosted_changed();
    }), this);
    sync_status_icon(kTrayAll);
    // libayatana keeps a pointer to it until it calls unfallback.
    return GTK_STATUS_ICON(g_object_ref(statusIcon_));
  }

  void drop_status_icon() {
    if (!statusIcon_) return;
    // Handlers go first, so that hiding the icon cannot call back into this object through
    // notify::embedded. Only the tray's own reference is released here; the one handed to
    // libayatana is released in indicator_unfallback.
    g_signal_handlers_disconnect_by_data(statusIcon_, this);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_status_icon_set_visible(statusIcon_, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(statusIcon_);
    statusIcon_ = nullptr;
  }

 private:
  void tell_if_hosted_changed() {
    const bool now = hosted();
    // Several signals may report the same change; comparing with the value last told makes one
    // event of them.
    if (now == toldHosted_) return;
    toldHosted_ = now;
    app_.emit(kTrayHostedEvent, Json{{"id", id_}, {"hosted", now}});
  }

  void click_event(const char* button) {
    // Reached from the status icon's signals only, which tell of a click as a whole, so the button
    // state is fixed.
    if (state_.handler)
      app_.send(*state_.handler, Json{{"type", "Click"}, {"id", id_}, {"button", button}, {"buttonState", "Up"}});
  }

  void show_menu() {
    flush_rebuild();
    gtk_menu_popup_at_pointer(GTK_MENU(menu_), gtk_get_current_event());
  }

  static void on_left_click(GtkStatusIcon*, gpointer self) {
    auto* t = static_cast<GtkTray*>(self);
    t->click_event("Left");
    if (t->state_.showMenuOnLeftClick) t->show_menu();
  }

  static void on_right_click(GtkStatusIcon*, guint, guint, gpointer self) {
    auto* t = static_cast<GtkTray*>(self);
    t->click_event("Right");
    t->show_menu();
  }

  void sync_status_icon(unsigned changes) {
    if (!statusIcon_) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (changes & kTrayIcon) {
      if (state_.icon) {
        // The pixbuf is ours to release; the status icon takes its own reference.
        GdkPixbuf* p = image_to_pixbuf(*state_.icon);
        gtk_status_icon_set_from_pixbuf(statusIcon_, p);
        g_object_unref(p);
      } else {
        gtk_status_icon_set_from_icon_name(statusIcon_, "image-missing");
      }
    }
    if (changes & kTrayTooltip) gtk_status_icon_set_tooltip_text(statusIcon_, state_.tooltip ? state_.tooltip->c_str() : nullptr);
    if (changes & kTrayTitle) gtk_status_icon_set_title(statusIcon_, state_.title.value_or("").c_str());
    if (changes & kTrayVisible) gtk_status_icon_set_visible(statusIcon_, state_.visible);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }

  void rebuild() {
    // This refill covers the waiting one, so the idle source is removed.
    if (rebuildSource_) {
      g_source_remove(rebuildSource_);
      rebuildSource_ = 0;
    }
    if (state_.menu) {
      menu::fill_gtk_menu(GTK_MENU_SHELL(menu_), *state_.menu, app_);
    } else {
      menu::Node empty;
      menu::fill_gtk_menu(GTK_MENU_SHELL(menu_), empty, app_);
    }
  }

  // Edits arrive one command at a time: redraw once they stop.
  void queue_rebuild() {
    // Ten edits before the loop is idle thus cause one rebuild, not ten.
    if (rebuildSource_) return;
    rebuildSource_ = g_idle_add(
        +[](gpointer self) -> gboolean {
          auto* t = static_cast<GtkTray*>(self);
          // Cleared before rebuild(), which would otherwise take the running source for a waiting
          // one and remove it.
          t->rebuildSource_ = 0;
          t->rebuild();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void flush_rebuild() {
    if (rebuildSource_) rebuild();
  }

  // StatusNotifier icons are files (a name in a theme folder): write the image as a PNG, a new
  // name for each icon so hosts do not keep the old picture, and delete the one before.
  void write_icon() {
    // The old file is deleted only after the indicator has been given the new name; the early
    // returns below leave both the path and the picture as they were.
    std::string old = iconFile_;
    if (!state_.icon) {
      iconFile_.clear();
      app_indicator_set_icon_full(indicator_, "image-missing", state_.tooltip.value_or("").c_str());
    } else {
      // A page's folder was checked when it was given and is used only as it stands.
      const std::string dir = state_.tempDirPath.value_or(tray::default_icon_dir());
      if (!state_.tempDirPath) tray::prepare_icon_dir(dir);
      tray::sweep_stale_icons(dir);
      // For the id "my tray" in process 4242 the prefix ends in "my_tray-4242-"; the process
      // number keeps two running programs with the same id apart.
      const std::string prefix =
          std::string(tray::kIconFilePrefix) + file_safe(id_) + "-" + std::to_string(::getpid()) + "-";
      GdkPixbuf* p = image_to_pixbuf(*state_.icon);
      gchar* png = nullptr;
      gsize size = 0;
      GError* err = nullptr;
      bool ok = gdk_pixbuf_save_to_buffer(p, &png, &size, "png", &err, nullptr);
      g_object_unref(p);
      if (!ok) {
        std::fprintf(stderr, "purrbox: cannot draw the tray icon: %s\n", err ? err->message : "?");
        if (err) g_error_free(err);
        return;  // the icon keeps its old picture
      }
      auto made = tray::create_icon_file(dir, prefix, iconSerial_, std::string_view(png, size));
      g_free(png);
      if (!made) {
        std::fprintf(stderr, "purrbox: cannot write the tray icon: %s\n", made.error().c_str());
        return;
      }
      const std::string path = *made;
      // The indicator wants an icon name, not a file name: the stem drops the folder and the
      // ".png" ending.
      const std::string name = std::filesystem::path(path).stem().string();
      iconFile_ = path;
      app_indicator_set_icon_theme_path(indicator_, dir.c_str());
      app_indicator_set_icon_full(indicator_, name.c_str(), state_.tooltip.value_or("").c_str());
    }
    if (!old.empty() && old != iconFile_) ::unlink(old.c_str());
  }

  void remove_icon_file() {
    if (!iconFile_.empty()) ::unlink(iconFile_.c_str());
    iconFile_.clear();
  }

  friend GtkStatusIcon* indicator_fallback(AppIndicator*);
  friend void indicator_unfallback(AppIndicator*, GtkStatusIcon*);

  // Held by reference, so the application handle must outlive the tray.
  AppHandle& app_;
  std::string id_;
  TrayState state_;
  AppIndicator* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
  GtkStatusIcon* statusIcon_ = nullptr;
  std::uint64_t observer_ = 0;
  guint rebuildSource_ = 0;
  bool menuSet_ = false;
  // The PNG the indicator shows now, to be deleted with the tray; empty while there is none.
  std::string iconFile_;
  std::uint64_t iconSerial_ = 0;
  bool toldHosted_ = false;
};

GtkStatusIcon* indicator_fallback(AppIndicator* indicator) {
  auto* tray = static_cast<GtkTray*>(g_object_get_data(G_OBJECT(indicator), kTrayKey));
  if (!tray) return nullptr;
  return tray->make_status_icon();
}

void indicator_unfallback(AppIndicator* indicator, GtkStatusIcon* icon) {
  // Drops the tray's reference, if the tray still exists, and then the one make_status_icon()
  // added for libayatana, which is due even when the tray is gone.
  if (auto* tray = static_cast<GtkTray*>(g_object_get_data(G_OBJECT(indicator), kTrayKey))) tray->drop_status_icon();
  if (icon) g_object_unref(icon);
}

}  // namespace

std::unique_ptr<NativeTray> make_gtk_tray(const TrayState& state, AppHandle& app) {
  return std::make_unique<GtkTray>(state, app);
}

}  // namespace purrbox::shell
