// GtkShellWindow's navigation policy: pages never leave our origin nor open windows; a web address
// the user clicked goes to the desktop's browser.
#include "shell/gtk/gtk_window.h"

#include <cstdio>
#include <memory>
#include <string>

#include "shell/gtk/download_policy.h"
#include "shell/gtk/engine_env.h"
#include "shell/gtk/gtk_common.h"

namespace purrbox::shell {

using gtk_common::is_local;

namespace {

// An http or https address with a host, as GLib parses it (no shell, no command line).
bool is_web_address(const char* uri) {
  if (!uri) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  bool web = scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) && host &&
             *host != '\0';
  g_uri_unref(parsed);
  return web;
}

// How long after a press the page may still hand over its address. The engine lets a page's
// timers act for the user for one second; the rest is for a loaded machine.
constexpr gint64 kGestureLifetime = 5 * G_USEC_PER_SEC;

// One address on its way to the desktop's browser, and whom to tell when it does not get there.
struct Launch {
  BackendHost* host;
  std::string label;
  std::string uri;
};

// A desktop without a browser for the address (a fresh user, a minimal desktop), or one whose
// browser does not start, would otherwise close the dialog and do nothing: say so on standard
// error and to the page, which shows the address to copy.
void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) return;
  const std::string why = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  std::fprintf(stderr, "purrbox: window %s could not open %s in a browser: %s\n", launch->label.c_str(),
               launch->uri.c_str(), why.c_str());
  launch->host->web_address_not_opened(launch->label, launch->uri, why);
}

}  // namespace

// Pages never open windows of their own. A web address the user clicked goes to the desktop's
// browser instead; every other scheme (javascript:, file:, our own) and every request that no
// click made goes nowhere. The engine counts every open a click's handler makes, and those of
// the timers it sets, as the user's: the desktop gets one address per press in this window.
void GtkShellWindow::hand_to_desktop(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!webkit_navigation_action_is_user_gesture(action) || !is_web_address(uri)) return;
  if (gestureSpent_ || g_get_monotonic_time() - gestureAt_ > kGestureLifetime) {
    std::fprintf(stderr, "purrbox: window %s opens one web address per click: refused %s\n", def_.label.c_str(), uri);
    return;
  }
  gestureSpent_ = true;
  GAppLaunchContext* ctx = launch_context_for_desktop();
  g_app_info_launch_default_for_uri_async(uri, ctx, nullptr, on_launched, new Launch{&host_, def_.label, uri});
  g_object_unref(ctx);
}

// window.open() asks here, a link with a target through the policy decision: both end here.
GtkWidget* GtkShellWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  static_cast<GtkShellWindow*>(self)->hand_to_desktop(action);
  return nullptr;
}

gboolean GtkShellWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                          gpointer self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    static_cast<GtkShellWindow*>(self)->hand_to_desktop(
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* a =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(a));
    // The UI process cannot tell a frame's navigation from the top document's here, so every
    // navigation stays on the local origin (blank frames aside).
    if (!is_local(uri) && !(uri && (std::strcmp(uri, "about:blank") == 0 || std::strcmp(uri, "about:srcdoc") == 0))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  if (refuse_download_response(decision, type)) return TRUE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* r = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(r));
    if (webkit_response_policy_decision_is_main_frame_main_resource(r) && !is_local(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace purrbox::shell
