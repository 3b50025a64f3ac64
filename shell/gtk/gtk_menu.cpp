/*
 * Turns menu node trees into GTK3 widgets, reads such widgets back as JSON, and shows them as
 * popups over shell windows. fill_gtk_menu, item_widget and build_gtk_menu recurse into one
 * another to draw submenus, leaving the node's id and a weak link to it on the item widgets. A
 * choice arrives in on_activate, which either carries out a predefined action or hands the node to
 * deliver_choice. GtkPopups keeps the tree alive from popup to finish. The list in
 * popups_on_screen is shared without a lock, so all of this belongs on the GTK main thread.
 */
#include "shell/gtk/gtk_menu.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "shell/core/context.h"
#include "shell/gtk/gtk_accelerator.h"
#include "shell/gtk/gtk_window.h"
#include "shell/plugins/image/image.h"

namespace purrbox::shell::menu {
namespace {

constexpr const char* kNodeKey = "purrbox-node";
constexpr const char* kIdKey = "purrbox-id";

// Handler data for one item widget. The node is held weakly, so a widget that outlives its node
// does nothing when chosen; app is a bare pointer and has to outlive the widget.
struct ItemLink {
  std::weak_ptr<Node> node;
  AppHandle* app;
};

// The pointers are borrowed: a menu must leave this list before it is destroyed, which finish sees
// to.
std::vector<GtkWidget*>& popups_on_screen() {
  static std::vector<GtkWidget*> list;
  return list;
}

// The shell window to act on for window-level predefined items: the focused one.
GtkShellWindow* focused_window(AppHandle& app) {
  for (const std::string& label : app.window_labels())
    if (auto* w = dynamic_cast<GtkShellWindow*>(app.window(label)); w && w->is_focused()) return w;
  return nullptr;
}

void show_about(AppHandle& app, const Json& about) {
  // A field counts only if about is an object with a string under that key: for {"version": 3} the
  // number is ignored and the application's own version is shown.
  auto text = [&](const char* key, const std::string& fallback) {
    return about.is_object() && about.contains(key) && about[key].is_string() ? about[key].get<std::string>() : fallback;
  };
  GtkWidget* dialog = gtk_about_dialog_new();
  gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(dialog), text("name", app.context().identity.name).c_str());
  gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(dialog), text("version", app.context().identity.version.to_string()).c_str());
  if (auto c = text("copyright", ""); !c.empty()) gtk_about_dialog_set_copyright(GTK_ABOUT_DIALOG(dialog), c.c_str());
  if (auto c = text("comments", ""); !c.empty()) gtk_about_dialog_set_comments(GTK_ABOUT_DIALOG(dialog), c.c_str());
  if (auto c = text("website", ""); !c.empty()) gtk_about_dialog_set_website(GTK_ABOUT_DIALOG(dialog), c.c_str());
  // The dialog isn't modal and no pointer to it is kept: this function returns at once, and the
  // response signal, which closing the dialog also sends, destroys it.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

void run_predefined(const Node& node, AppHandle& app) {
  GtkShellWindow* w = focused_window(app);
  // Edit commands go to the focused window's web view; with no focused window they do nothing.
  auto edit = [&](const char* command) {
    if (w) webkit_web_view_execute_editing_command(w->view(), command);
  };
  switch (node.predefined) {
    case Predefined::Copy: return edit(WEBKIT_EDITING_COMMAND_COPY);
    case Predefined::Cut: return edit(WEBKIT_EDITING_COMMAND_CUT);
    case Predefined::Paste: return edit(WEBKIT_EDITING_COMMAND_PASTE);
    case Predefined::SelectAll: return edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case Predefined::Undo: return edit(WEBKIT_EDITING_COMMAND_UNDO);
    case Predefined::Redo: return edit(WEBKIT_EDITING_COMMAND_REDO);
    case Predefined::Minimize:
      if (w) (void)w->minimize();
      return;
    case Predefined::Maximize:
      if (w) (void)w->toggle_maximize();
      return;
    case Predefined::Fullscreen:
      if (w) {
        // The state is read from the GDK window, not remembered, so the toggle still fits after
        // the window manager changed it. Without a GDK window it counts as not fullscreen.
        GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w->gtk()));
        bool full = g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_FULLSCREEN);
        if (full) gtk_window_unfullscreen(w->gtk());
        else gtk_window_fullscreen(w->gtk());
      }
      return;
    case Predefined::Hide:
      if (w) (void)w->hide();
      return;
    case Predefined::CloseWindow:
      if (w) (void)w->request_close();
      return;
    case Predefined::Quit: return app.exit(0);
    case Predefined::About: return show_about(app, node.about);
    // item_widget gives separators no handler and greys out the other two, so there is nothing to
    // carry out.
    case Predefined::Separator:
    case Predefined::HideOthers:
    case Predefined::ShowAll: return;
  }
}

void on_activate(GtkMenuItem*, gpointer data) {
  auto* link = static_cast<ItemLink*>(data);
  // The locked pointer keeps the node alive through the delivery, even if the tree that owned it
  // is dropped meanwhile.
  auto node = link->node.lock();
  if (!node) return;
  if (node->kind == Kind::Predefined) return run_predefined(*node, *link->app);
  deliver_choice(*node, *link->app);
}

// Only draws the shortcut beside the label: no accelerator group is involved, so the key press
// isn't caught here. Text that gtk_accelerator can't translate leaves the item without one.
void set_accel(GtkWidget* item, const Node& node) {
  if (!node.accelerator) return;
  auto spec = gtk_accelerator(*node.accelerator);
  if (!spec) return;
  guint key = 0;
  GdkModifierType mods{};
  gtk_accelerator_parse(spec->c_str(), &key, &mods);
  if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(item)); label && GTK_IS_ACCEL_LABEL(label))
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
}

GtkWidget* labelled_item(const Node& node) {
  auto image = std::dynamic_pointer_cast<Image>(node.icon);
  if (!image) return gtk_menu_item_new_with_label(node.text.c_str());
  // The only GTK3 menu item that draws an icon beside its label.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* item = gtk_image_menu_item_new_with_label(node.text.c_str());
  GdkPixbuf* full = image_to_pixbuf(*image);
  // Icons are scaled to 16 by 16 whatever the image's proportions. The image widget takes its own
  // reference to the pixbuf, so both references held here are dropped below.
  GdkPixbuf* small = gdk_pixbuf_scale_simple(full, 16, 16, GDK_INTERP_BILINEAR);
  gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), gtk_image_new_from_pixbuf(small));
  gtk_image_menu_item_set_always_show_image(GTK_IMAGE_MENU_ITEM(item), TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_object_unref(small);
  g_object_unref(full);
  return item;
}

GtkWidget* item_widget(const std::shared_ptr<Node>& node, AppHandle& app) {
  GtkWidget* w = nullptr;
  switch (node->kind) {
    case Kind::Predefined:
      if (node->predefined == Predefined::Separator) {
        w = gtk_separator_menu_item_new();
      } else {
        w = labelled_item(*node);
        // Nothing here hides or shows other applications.
        bool meaningless = node->predefined == Predefined::HideOthers || node->predefined == Predefined::ShowAll;
        gtk_widget_set_sensitive(w, node->enabled && !meaningless);
      }
      break;
    case Kind::Check:
      w = gtk_check_menu_item_new_with_label(node->text.c_str());
      // Setting a check item active emits "activate" in GTK3, so this must come before on_activate
      // is connected below; otherwise drawing a checked item would count as a choice.
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(w), node->checked);
      set_accel(w, *node);
      break;
    case Kind::MenuItem:
      w = labelled_item(*node);
      set_accel(w, *node);
      break;
    case Kind::Submenu:
    case Kind::Menu: {
      w = labelled_item(*node);
      GtkWidget* sub = build_gtk_menu(*node, app);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), sub);
      // The item has taken its own reference to the submenu, so the one from build_gtk_menu is
      // given back.
      g_object_unref(sub);
      break;
    }
  }
  // Predefined items had their sensitivity set above; setting it again here would re-enable
  // HideOthers and ShowAll.
  if (node->kind != Kind::Predefined) gtk_widget_set_sensitive(w, node->enabled);
  g_object_set_data_full(G_OBJECT(w), kIdKey, g_strdup(node->id.c_str()), g_free);
  auto* link = new ItemLink{node, &app};
  // The widget owns the link and deletes it when it goes, so the handler's data lasts as long as
  // the signal can fire.
  g_object_set_data_full(G_OBJECT(w), kNodeKey, link, +[](gpointer p) { delete static_cast<ItemLink*>(p); });
  if (!node->is_container() && !(node->kind == Kind::Predefined && node->predefined == Predefined::Separator))
    g_signal_connect(w, "activate", G_CALLBACK(on_activate), link);
  gtk_widget_show(w);
  return w;
}

const char* widget_id(GtkWidget* w) { return static_cast<const char*>(g_object_get_data(G_OBJECT(w), kIdKey)); }

}  // namespace

bool gtk_available() { return gdk_display_get_default() != nullptr; }

void fill_gtk_menu(GtkMenuShell* shell, const Node& container, AppHandle& app) {
  // This list is a copy, so destroying a child, which takes it out of the shell, doesn't disturb
  // the walk.
  GList* old = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* l = old; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(old);
  for (const auto& item : container.items) gtk_menu_shell_append(shell, item_widget(item, app));
}

GtkWidget* build_gtk_menu(const Node& container, AppHandle& app) {
  GtkWidget* menu = gtk_menu_new();
  // A new widget's reference is floating; sinking it makes it an ordinary one that the caller must
  // drop.
  g_object_ref_sink(menu);
  fill_gtk_menu(GTK_MENU_SHELL(menu), container, app);
  return menu;
}

// Reads from the widgets, not the nodes, so the result is what was really drawn. Submenus are
// described by recursion.
Json describe_gtk_menu(GtkMenuShell* shell) {
  Json out = Json::array();
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* l = children; l; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    Json e;
    const char* id = widget_id(w);
    e["id"] = id ? Json(id) : Json();
    e["enabled"] = static_cast<bool>(gtk_widget_get_sensitive(w));
    e["visible"] = static_cast<bool>(gtk_widget_get_visible(w));
    // A separator is a GtkMenuItem too, so it is tested first; it gets no text or accelerator.
    if (GTK_IS_SEPARATOR_MENU_ITEM(w)) {
      e["kind"] = "Separator";
    } else {
      const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(w));
      e["text"] = text ? text : "";
      if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w))) {
        e["kind"] = "Submenu";
        e["items"] = describe_gtk_menu(GTK_MENU_SHELL(sub));
      } else if (GTK_IS_CHECK_MENU_ITEM(w)) {
        e["kind"] = "Check";
        e["checked"] = static_cast<bool>(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(w)));
      } else {
        e["kind"] = "MenuItem";
      }
      if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(w)); label && GTK_IS_ACCEL_LABEL(label)) {
        guint key = 0;
        GdkModifierType mods{};
        gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label), &key, &mods);
        // Key 0 means that the label has no accelerator, and the field is then left out.
        if (key) {
          gchar* name = gtk_accelerator_name(key, mods);
          e["accelerator"] = name;
          g_free(name);
        }
      }
    }
    out.push_back(std::move(e));
  }
  g_list_free(children);
  return out;
}

// Searches depth first in drawing order and stops at the first match, so with duplicate ids the
// earlier item wins. A separator with the id is passed over.
GtkWidget* find_gtk_item(GtkMenuShell* shell, std::string_view id) {
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* l = children; l && !found; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    const char* wid = widget_id(w);
    if (wid && id == wid && !GTK_IS_SEPARATOR_MENU_ITEM(w)) found = w;
    else if (GTK_IS_MENU_ITEM(w))
      if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w))) found = find_gtk_item(GTK_MENU_SHELL(sub), id);
  }
  g_list_free(children);
  return found;
}

// Returns a copy of the list, so menus may open or close while the caller walks it; the widgets
// stay borrowed.
std::vector<GtkWidget*> open_gtk_popups() { return popups_on_screen(); }

namespace {

class GtkPopups final : public MenuPopups {
 public:
  explicit GtkPopups(AppHandle& app) : app_(app) {}

  // Returns while the menu is still up; done is called later, once it has closed. A failure to
  // show it is answered before the return.
  void popup(std::shared_ptr<Node> root, Window& window, std::optional<Position> at,
             std::function<void(Status)> done) override {
    auto* shellWindow = dynamic_cast<GtkShellWindow*>(&window);
    GdkWindow* gdkWindow = shellWindow ? gtk_widget_get_window(GTK_WIDGET(shellWindow->gtk())) : nullptr;
    // A window has no GdkWindow until it is realized. Answering before Open is made leaves nothing
    // to clean up.
    if (!gdkWindow) return done(Status::failure("window " + window.label() + " has no native window"));

    auto* open = new Open{build_gtk_menu(*root, app_), root, std::move(done)};
    GtkMenu* menu = GTK_MENU(open->menu);
    gtk_menu_set_screen(menu, gdk_window_get_screen(gdkWindow));
    g_signal_connect(open->menu, "deactivate", G_CALLBACK(&GtkPopups::on_deactivate), open);

    // A popup asked for by a page message comes with no input event, and GTK wants one to take its
    // grab and to place the menu: make a button press at the pointer over the window.
    GdkDisplay* display = gdk_window_get_display(gdkWindow);
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int px = 0, py = 0, ox = 0, oy = 0;
    if (pointer) gdk_device_get_position(pointer, nullptr, &px, &py);
    gdk_window_get_origin(gdkWindow, &ox, &oy);
    GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free drops the event's window reference, so the event needs one of its own.
    event->button.window = GDK_WINDOW(g_object_ref(gdkWindow));
    event->button.time = GDK_CURRENT_TIME;
    event->button.button = 3;
    // Window coordinates are the root ones less the window's origin: a pointer at 500,400 over a
    // window at 300,250 gives 200,150.
    event->button.x = px - ox;
    event->button.y = py - oy;
    event->button.x_root = px;
    event->button.y_root = py;
    if (pointer) gdk_event_set_device(event, pointer);

    if (at) {
      // GTK places menus in logical pixels, so a physical position is divided by the scale, then
      // rounded: at scale 2, 101,50 becomes 50.5,25 and then 51,25.
      int scale = gdk_window_get_scale_factor(gdkWindow);
      double x = 0, y = 0;
      if (auto* l = std::get_if<LogicalPosition>(&*at)) {
        x = l->x;
        y = l->y;
      } else {
        const auto& p = std::get<PhysicalPosition>(*at);
        x = static_cast<double>(p.x) / scale;
        y = static_cast<double>(p.y) / scale;
      }
      GdkRectangle rect{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), 1, 1};
      gtk_menu_popup_at_rect(menu, gdkWindow, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, event);
    } else {
      gtk_menu_popup_at_pointer(menu, event);
    }
    gdk_event_free(event);

    if (!gtk_widget_get_visible(open->menu)) {
      // No grab (another program holds the pointer): GTK gave up without showing anything.
      finish(open, Status::failure("the menu could not be shown"));
      return;
    }
    popups_on_screen().push_back(open->menu);
  }

 private:
  // One popup in progress: made in popup, handed to the callbacks as a raw pointer and freed by
  // finish.
  struct Open {
    GtkWidget* menu;
    std::shared_ptr<Node> root;  // keeps the items alive while the menu shows
    std::function<void(Status)> done;
    bool closing = false;
  };

  // GTK deactivates the menu before it activates the chosen item, both in the same turn of the
  // loop: answering from an idle callback puts the answer after the choice's delivery.
  static void on_deactivate(GtkMenuShell*, gpointer data) {
    auto* open = static_cast<Open*>(data);
    // A second deactivate must not queue another idle callback, since the first one frees open.
    if (open->closing) return;
    open->closing = true;
    // Off the screen now, though its answer waits: a menu shown next is the open one.
    auto& list = popups_on_screen();
    list.erase(std::remove(list.begin(), list.end(), open->menu), list.end());
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer p) -> gboolean {
          // Closing without a choice is a success as well; a choice, if there was one, went out
          // through on_activate.
          finish(static_cast<Open*>(p), Status());
          return G_SOURCE_REMOVE;
        },
        open, nullptr);
  }

  static void finish(Open* open, Status status) {
    auto& list = popups_on_screen();
    list.erase(std::remove(list.begin(), list.end(), open->menu), list.end());
    // Disconnected before the destroy, so that the handler can't run with an open that is about to
    // be freed.
    g_signal_handlers_disconnect_by_data(open->menu, open);
    gtk_widget_destroy(open->menu);
    g_object_unref(open->menu);
    // done is moved out and called last: it may start another popup, and by then nothing of this
    // one is left.
    auto done = std::move(open->done);
    delete open;
    done(status);
  }

  // Its address goes into the link of each item drawn, so the app must outlive the menus as well
  // as this object.
  AppHandle& app_;
};

}  // namespace

std::unique_ptr<MenuPopups> make_gtk_popups(AppHandle& app) {
  if (!gtk_available()) return nullptr;
  return std::make_unique<GtkPopups>(app);
}

}  // namespace purrbox::shell::menu
