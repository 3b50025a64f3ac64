// Xlib first: it defines Status as a macro, which our own Status type must not meet.
#include <X11/Xlib.h>
#undef Status
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/gtk_backend.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "shell/core/context.h"
#include "shell/gtk/bridge_scripts.h"
#include "shell/gtk/download_policy.h"
#include "shell/gtk/engine_env.h"
#include "shell/gtk/gtk_desktop.h"
#include "shell/gtk/gtk_common.h"
#include "shell/gtk/gtk_window.h"
#include "shell/gtk/single_instance.h"
#include "shell/gtk/test_control.h"
#include "shell/plugins/path/base_dirs.h"

namespace purrbox::shell {

using gtk_common::is_local;
using gtk_common::kLocalPrefix;
using gtk_common::monitor_record;

namespace {

// A DRM render node is the sign of a GPU driver; without one, GL is a software rasterizer.
bool has_gpu_render_node() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (e.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

// The web views' storage holds the login token: made for this user alone, and so made again where
// an earlier start or the umask left it open to others.
void make_private_folder(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0) {
    std::fprintf(stderr, "purrbox: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    return;
  }
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) && ::chmod(path.c_str(), st.st_mode & 07700) != 0)
    std::fprintf(stderr, "purrbox: cannot keep %s from other users: %s\n", path.c_str(), std::strerror(errno));
}

// Whom to tell when the X connection breaks (Xlib's handler takes no user data), and the lock
// to let go then.
BackendHost* g_displayHost = nullptr;
std::unique_ptr<SingleInstance>* g_displayInstance = nullptr;

// Xlib ends the process once this returns, and the display can no longer be used, so the loop
// cannot run the usual exit: keep what must not be lost, then end as a session's end does.
int on_display_gone(Display*) {
  static bool once = false;
  if (!once && g_displayHost) {
    once = true;
    g_displayHost->display_lost();
    if (g_displayInstance) g_displayInstance->reset();
  }
  std::fflush(nullptr);
  ::_exit(0);
}

}  // namespace

class GtkBackend final : public Backend {
 public:
  explicit GtkBackend(GtkBackendOptions options) : options_(std::move(options)) {}
  ~GtkBackend() override {
    if (g_displayInstance == &instance_) g_displayInstance = nullptr;
  }

  void prepare(const AppContext& context, BackendHost& host) override {
    host_ = &host;
    context_ = &context;
    // A session that ends, kill, a service manager: the same ending as the tray's quit.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      g_unix_signal_add(
          sig,
          +[](gpointer self) -> gboolean {
            static_cast<GtkBackend*>(self)->host_->exit_requested(0);
            return G_SOURCE_CONTINUE;
          },
          this);
    }
    // The folders by the rule the store and path plugins use, so that the lock guards the folder
    // the settings are written in.
    const path::BaseDirs dirs = path::BaseDirs::from_environment(context.config.identifier, "");
    // One program per settings folder, so its settings file has one writer.
    const std::string settings = dirs.app_config();
    instance_ = claim_single_instance(instance_bus_id(context.config.identifier, settings, dirs.home), settings,
                                      [this] { host_->started_again(); });
    if (!instance_) throw HandedOver();
    // Positions, keep-above and the global pointer need X11; under Wayland this goes through XWayland.
    gdk_set_allowed_backends("x11");
    // Web processes read these when they start.
    cpuPainting_ = !has_gpu_render_node();
    tune_engine_environment(cpuPainting_);
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the X11 display");
    g_displayHost = &host;
    g_displayInstance = &instance_;
    XSetIOErrorHandler(&on_display_gone);

    const std::string data = dirs.app_local_data();
    const std::string cache = data + "/cache";
    make_private_folder(data);
    make_private_folder(cache);
    WebKitWebsiteDataManager* dm = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    web_ = webkit_web_context_new_with_website_data_manager(dm);
    g_object_unref(dm);
    // With the document-viewer model the engine keeps no memory cache, and then every new picture
    // element decodes its animation afresh and the old copies are never let go (13 MiB for each
    // state change of the cat); with a moderate cache they share one decoded copy.
    webkit_web_context_set_cache_model(web_, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    webkit_web_context_register_uri_scheme(web_, "purrbox", &GtkBackend::on_scheme_request, this, nullptr);
    refuse_downloads(web_);
    WebKitSecurityManager* sm = webkit_web_context_get_security_manager(web_);
    webkit_security_manager_register_uri_scheme_as_secure(sm, "purrbox");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, "purrbox");

    if (options_.automation) {
      webkit_web_context_set_automation_allowed(web_, TRUE);
      g_signal_connect(web_, "automation-started", G_CALLBACK(&GtkBackend::on_automation_started), this);
    }
    if (!options_.testControlPath.empty()) control_ = start_test_control(options_.testControlPath, *this);
  }

  Window& create_window(const WindowDefinition& def) override {
    WebKitWebView* related = options_.sharedWebProcess && !windows_.empty() ? windows_.front()->view() : nullptr;
    auto w = std::make_unique<GtkShellWindow>(def, web_, related, options_.automation, cpuPainting_, *host_);
    GtkShellWindow& ref = *w;
    windows_.push_back(std::move(w));
    std::string uri = std::string(kLocalPrefix) + (def.url.value.starts_with("/") ? "" : "/") + def.url.value;
    if (windows_.size() == 1) {
      ref.load(uri);
      wait_for_first_frame(ref);
    } else if (firstFrameDrawn_) {
      ref.load(uri);
    } else {
      ref.defer_load(uri);
    }
    return ref;
  }

  int run() override {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer self) -> gboolean {
          auto* b = static_cast<GtkBackend*>(self);
          b->running_ = true;
          b->host_->loop_ready();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    if (!quitRequested_) gtk_main();
    // Everything is written by now: the next start may take over.
    instance_.reset();
    return code_;
  }

  void quit(int code) override {
    if (quitRequested_) return;
    quitRequested_ = true;
    code_ = code;
    if (gtk_main_level() > 0) gtk_main_quit();
  }

  void post(std::function<void()> fn) override {
    auto* heap = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        +[](gpointer p) -> gboolean {
          (*static_cast<std::function<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        heap, +[](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  }

  void deliver_channel(const std::string& label, const std::string& detail) override {
    if (GtkShellWindow* w = find(label)) w->run_in_bridge_world(channel_delivery_script(detail));
  }

  std::vector<Monitor> monitors() override {
    std::vector<Monitor> out;
    GdkDisplay* d = gdk_display_get_default();
    for (int i = 0, n = gdk_display_get_n_monitors(d); i < n; ++i) out.push_back(monitor_record(gdk_display_get_monitor(d, i)));
    return out;
  }

  std::optional<Monitor> primary_monitor() override {
    GdkDisplay* d = gdk_display_get_default();
    GdkMonitor* m = gdk_display_get_primary_monitor(d);
    if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
    if (!m) return std::nullopt;
    return monitor_record(m);
  }

  Result<PhysicalPosition> cursor_position() override {
    GdkDisplay* d = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(d));
    if (!pointer) return Result<PhysicalPosition>::failure("no pointer");
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    int s = 1;
    if (GdkMonitor* m = gdk_display_get_monitor_at_point(d, x, y)) s = gdk_monitor_get_scale_factor(m);
    return PhysicalPosition{x * s, y * s};
  }

  DesktopParts& desktop() override { return *desktop_; }

  // The first window's page starts alone: the others load once it has drawn its first render (or
  // when shown earlier), so that they do not compete with the cat's first frame. Its first bridge
  // message comes from that render's effects (its document has loaded long before), and the next
  // draw shows it. A page that never draws (a cat hidden from the start) holds them back no longer
  // than a few seconds.
  void wait_for_first_frame(GtkShellWindow& first) {
    g_timeout_add_seconds(4, &GtkBackend::release_deferred, this);
    first.on_first_message([this, view = first.view()] {
      g_signal_connect_after(view, "draw", G_CALLBACK(+[](GtkWidget* v, cairo_t*, gpointer self) -> gboolean {
        g_signal_handlers_disconnect_by_data(v, self);
        g_idle_add_full(G_PRIORITY_LOW, &GtkBackend::release_deferred, self, nullptr);
        return FALSE;
      }), this);
    });
  }
  static gboolean release_deferred(gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    if (!b->firstFrameDrawn_) {
      b->firstFrameDrawn_ = true;
      for (auto& w : b->windows_) w->load_deferred();
    }
    return G_SOURCE_REMOVE;
  }

  GtkShellWindow* find(const std::string& label) {
    for (auto& w : windows_)
      if (w->label() == label && !w->destroyed()) return w.get();
    return nullptr;
  }
  const std::vector<std::unique_ptr<GtkShellWindow>>& windows() const { return windows_; }

 private:
  static void on_scheme_request(WebKitURISchemeRequest* req, gpointer self) {
    auto* b = static_cast<GtkBackend*>(self);
    const char* uri = webkit_uri_scheme_request_get_uri(req);
    AssetResponse r;
    if (!is_local(uri)) {
      r.status = 404;
      r.contentType = "text/plain";
      const char* msg = "not found";
      r.body.assign(msg, msg + std::strlen(msg));
    } else {
      r = b->host_->serve(uri);
    }
    GBytes* bytes = g_bytes_new(r.body.data(), r.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* resp = webkit_uri_scheme_response_new(stream, static_cast<gint64>(r.body.size()));
    webkit_uri_scheme_response_set_status(resp, static_cast<guint>(r.status), nullptr);
    webkit_uri_scheme_response_set_content_type(resp, r.contentType.c_str());
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(h, "Content-Type", r.contentType.c_str());
    for (const auto& [k, v] : r.headers) soup_message_headers_append(h, k.c_str(), v.c_str());
    webkit_uri_scheme_response_set_http_headers(resp, h);
    webkit_uri_scheme_request_finish_with_response(req, resp);
    g_object_unref(resp);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "purrbox");
    webkit_application_info_set_version(info, 0, 6, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    using CreateView = WebKitWebView* (*)(WebKitAutomationSession*, gpointer);
    CreateView create = +[](WebKitAutomationSession*, gpointer s) -> WebKitWebView* {
      GtkShellWindow* w = static_cast<GtkBackend*>(s)->find("main");
      return w ? w->view() : nullptr;
    };
    g_signal_connect(session, "create-web-view", G_CALLBACK(create), self);
  }

  GtkBackendOptions options_;
  BackendHost* host_ = nullptr;
  const AppContext* context_ = nullptr;
  WebKitWebContext* web_ = nullptr;
  std::vector<std::unique_ptr<GtkShellWindow>> windows_;
  std::unique_ptr<TestControl> control_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<DesktopParts> desktop_ = make_gtk_desktop();
  bool running_ = false;
  bool firstFrameDrawn_ = false;
  bool cpuPainting_ = false;
  bool quitRequested_ = false;
  int code_ = 0;

  friend std::vector<GtkShellWindow*> backend_windows(Backend&);
  friend void request_exit(Backend&, int);
};

void request_exit(Backend& backend, int code) {
  auto& b = static_cast<GtkBackend&>(backend);
  b.post([&b, code] { b.host_->exit_requested(code); });
}

std::vector<GtkShellWindow*> backend_windows(Backend& backend) {
  std::vector<GtkShellWindow*> out;
  for (auto& w : static_cast<GtkBackend&>(backend).windows())
    if (!w->destroyed()) out.push_back(w.get());
  return out;
}

GtkBackendOptions gtk_backend_options_from_environment(int argc, char** argv) {
  GtkBackendOptions o;
  if (const char* p = std::getenv("PURRBOX_TEST_CONTROL"); p && *p) o.testControlPath = p;
  if (const char* a = std::getenv("PURRBOX_AUTOMATION"); a && std::strcmp(a, "1") == 0) o.automation = true;
  // Arguments are not read: they change nothing at start.
  (void)argc;
  (void)argv;
  if (const char* w = std::getenv("PURRBOX_WEB_PROCESS"); w && std::strcmp(w, "per-view") == 0) o.sharedWebProcess = false;
  return o;
}

std::unique_ptr<Backend> make_gtk_backend(GtkBackendOptions options) {
  return std::make_unique<GtkBackend>(std::move(options));
}

}  // namespace purrbox::shell
