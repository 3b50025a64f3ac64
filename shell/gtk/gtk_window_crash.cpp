// GtkShellWindow after its web process ended: the page is loaded again, three times a minute at most.
#include "shell/gtk/gtk_window.h"

#include <algorithm>
#include <cstdio>

#include "shell/gtk/gtk_common.h"

namespace purrbox::shell {

using gtk_common::is_local;
using gtk_common::kLocalPrefix;

namespace {
constexpr int kCrashReloadsPerMinute = 3;
constexpr gint64 kMinute = 60 * G_USEC_PER_SEC;
}  // namespace

void GtkShellWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                               gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  std::fprintf(stderr, "purrbox: the web process of window %s ended (%s); loading its page again\n",
               w->def_.label.c_str(),
               reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "out of memory"
               : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? "ended by the shell"
                                                                 : "crashed");
  w->reload_after_crash();
}

// A crash while a reload is already pending adds nothing, since a nonzero reloadSource_ marks the
// timer that will serve both.
void GtkShellWindow::reload_after_crash() {
  if (destroyed_ || reloadSource_) return;
  const gint64 now = g_get_monotonic_time();
  // Entries are appended as reloads run, so front() stays the oldest one in the window.
  std::erase_if(crashReloads_, [&](gint64 t) { return now - t >= kMinute; });
  // A page that keeps crashing its process waits until the oldest reload is a minute old.
  const gint64 wait = static_cast<int>(crashReloads_.size()) < kCrashReloadsPerMinute ? 0
                                                                                      : crashReloads_.front() + kMinute - now;
  // Microseconds become the milliseconds GLib's timer takes. With reloads at 0, 10 and 20 s and a
  // crash at 25 s, the wait is 0 + 60 - 25 = 35 s, passed as 35000. Even a wait of 0 goes through
  // the main loop, so the reload runs after the signal handler has returned.
  reloadSource_ = g_timeout_add(
      static_cast<guint>(std::max<gint64>(wait, 0) / 1000),
      +[](gpointer self) -> gboolean {
        auto* w = static_cast<GtkShellWindow*>(self);
        // Cleared first, as returning G_SOURCE_REMOVE ends this source; a stale id would block
        // every later reload.
        w->reloadSource_ = 0;
        if (w->destroyed_) return G_SOURCE_REMOVE;
        w->crashReloads_.push_back(g_get_monotonic_time());
        const char* uri = webkit_web_view_get_uri(w->view_);
        if (uri && is_local(uri)) {
          webkit_web_view_reload(w->view_);
        } else {
          w->load(std::string(kLocalPrefix) + (w->def_.url.value.starts_with("/") ? "" : "/") + w->def_.url.value);
        }
        return G_SOURCE_REMOVE;
      },
      this);
}

}  // namespace purrbox::shell
