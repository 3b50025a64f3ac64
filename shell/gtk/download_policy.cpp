/*
 * Keeps the web engine from saving files, at three points: the context menu loses its download and
 * new-window items, a response that would become a download is ignored, and a download that starts
 * anyway is cancelled. The first works per view, the last per web context, and the response check
 * answers a policy decision handed to it. A test operation reports which engine menus are on
 * screen, so the trimming can be observed from outside.
 */
#include "shell/gtk/download_policy.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/gtk/test_control.h"

namespace purrbox::shell {

namespace {

constexpr WebKitContextMenuAction kRefused[] = {
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,  WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
};

// An item without a stock action yields a value that is not in the table, so it is kept.
bool refused(WebKitContextMenuItem* item) {
  const WebKitContextMenuAction a = webkit_context_menu_item_get_stock_action(item);
  return std::find(std::begin(kRefused), std::end(kRefused), a) != std::end(kRefused);
}

bool separator(WebKitContextMenuItem* item) { return webkit_context_menu_item_is_separator(item); }

// Drops the refused items, then the separators left at either end or next to each other.
void trim(WebKitContextMenu* menu) {
  // Removal waits until the walk is over, because the list belongs to the menu and removing an
  // item would change it underfoot.
  std::vector<WebKitContextMenuItem*> drop;
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    // A refused item goes with its whole submenu; only the submenus of kept items are trimmed in
    // turn.
    if (refused(item)) drop.push_back(item);
    else if (WebKitContextMenu* sub = webkit_context_menu_item_get_submenu(item)) trim(sub);
  }
  for (WebKitContextMenuItem* item : drop) webkit_context_menu_remove(menu, item);
  drop.clear();
  // The last item kept so far. It does not advance past a dropped separator, so a run of any
  // length shrinks to its first one.
  WebKitContextMenuItem* previous = nullptr;
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    // No previous item means a leading separator. With [Copy, sep, sep] the second separator is
    // dropped here and the first by the check after the loop, leaving [Copy].
    if (separator(item) && (!previous || separator(previous))) drop.push_back(item);
    else previous = item;
  }
  // `previous` was kept by the loop, so it is not in `drop` yet and is removed only once.
  if (previous && separator(previous)) drop.push_back(previous);
  for (WebKitContextMenuItem* item : drop) webkit_context_menu_remove(menu, item);
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  trim(menu);
  // TRUE tells WebKit that the menu was dealt with, so it shows none.
  return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: no menu at all
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  std::string uri = request ? webkit_uri_request_get_uri(request) : "";
  // A data: URI can carry a whole picture in its text; the message keeps the first 200 bytes.
  if (uri.size() > 200) uri = uri.substr(0, 200) + "…";
  std::fprintf(stderr, "purrbox: refused a download of %s: the program saves no files from its pages\n",
               uri.c_str());
  // Should the engine still ask where to put it, it is told nowhere.
  g_signal_connect(download, "decide-destination",
                   G_CALLBACK(+[](WebKitDownload* d, gchar*, gpointer) -> gboolean {
                     webkit_download_cancel(d);
                     // TRUE ends the emission, so the default handler does not go on to choose a
                     // destination.
                     return TRUE;
                   }),
                   nullptr);
  // Comes after the handler above is connected, so that handler is in place for whatever the
  // engine still emits.
  webkit_download_cancel(download);
}

// The engine's context menus on screen: popups whose menu belongs to a web view.
nlohmann::json engine_menus() {
  nlohmann::json out = nlohmann::json::array();
  GList* tops = gtk_window_list_toplevels();
  for (GList* t = tops; t; t = t->next) {
    GtkWidget* top = GTK_WIDGET(t->data);
    if (!gtk_widget_get_mapped(top) || !GTK_IS_BIN(top)) continue;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
    if (!child || !GTK_IS_MENU(child)) continue;
    // The attached widget tells the engine's popups from the program's own GTK menus, which are
    // not attached to a web view.
    GtkWidget* owner = gtk_menu_get_attach_widget(GTK_MENU(child));
    if (!owner || !WEBKIT_IS_WEB_VIEW(owner)) continue;
    nlohmann::json items = nlohmann::json::array();
    GList* kids = gtk_container_get_children(GTK_CONTAINER(child));
    for (GList* k = kids; k; k = k->next) {
      GtkWidget* w = GTK_WIDGET(k->data);
      // Hidden entries are left out, so the answer matches what a user sees.
      if (!gtk_widget_get_visible(w)) continue;
      if (GTK_IS_SEPARATOR_MENU_ITEM(w)) {
        items.push_back({{"label", "-"}});
        continue;
      }
      std::string label;
      if (GTK_IS_MENU_ITEM(w) && gtk_menu_item_get_label(GTK_MENU_ITEM(w))) label = gtk_menu_item_get_label(GTK_MENU_ITEM(w));
      // "_Copy Image" is reported as "Copy Image".
      label.erase(std::remove(label.begin(), label.end(), '_'), label.end());  // mnemonics
      const char* action = GTK_IS_ACTIONABLE(w) ? gtk_actionable_get_action_name(GTK_ACTIONABLE(w)) : nullptr;
      // A missing action becomes an empty text, since a string cannot be made from a null pointer.
      items.push_back({{"label", label}, {"action", action ? action : ""}});
    }
    g_list_free(kids);
    out.push_back(items);
  }
  // Frees the list cells only; the windows still belong to GTK.
  g_list_free(tops);
  return out;
}

}  // namespace

void refuse_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

void trim_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  // The signal above is needed for each view, but the test operation covers all toplevels and is
  // registered once, by the first call.
  static bool registered = false;
  if (registered) return;
  registered = true;
  register_test_op("engine_menus", [](const nlohmann::json&, std::function<void(nlohmann::json)> answer) {
    answer({{"ok", true}, {"menus", engine_menus()}});
  });
}

// False leaves the decision untouched for the caller to handle; true means it has been answered
// here and must not be answered again.
bool refuse_download_response(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
  auto* r = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  // A type the engine cannot display is one it would download.
  bool download = !webkit_response_policy_decision_is_mime_type_supported(r);
  if (WebKitURIResponse* response = webkit_response_policy_decision_get_response(r)) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    // Only the first 10 bytes, the length of "attachment", are compared, ignoring case, so
    // "Attachment; filename=a.png" counts even for a type the engine could show.
    if (disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0) download = true;
  }
  if (!download) return false;
  webkit_policy_decision_ignore(decision);
  return true;
}

}  // namespace purrbox::shell
