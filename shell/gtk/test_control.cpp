// Xlib first: it defines Status as a macro, which our own Status type must not meet.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#undef Status

#include "shell/gtk/test_control.h"

#include <map>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "shell/gtk/gtk_backend.h"
#include "shell/gtk/gtk_window.h"

namespace purrbox::shell {

using nlohmann::json;

namespace {

// Returns the names of the atoms in one window property, at most 64 of them. A property that is
// missing, empty or of another type gives an empty list.
std::vector<std::string> atom_list(Display* d, ::Window w, const char* prop) {
  std::vector<std::string> out;
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, prop, False), 0, 64, False, XA_ATOM, &type, &format, &n, &after, &data) ==
          Success &&
      data && format == 32) {
    // Xlib hands over format 32 data as an array of C longs, 8 bytes each on 64-bit systems, so
    // the items are read as Atom and not as 32-bit integers.
    auto* atoms = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < n; ++i) {
      char* name = XGetAtomName(d, atoms[i]);
      if (name) out.emplace_back(name);
      XFree(name);
    }
  }
  if (data) XFree(data);
  return out;
}

std::vector<long> cardinals(Display* d, ::Window w, const char* prop) {
  std::vector<long> out;
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, prop, False), 0, 16, False, XA_CARDINAL, &type, &format, &n, &after,
                         &data) == Success &&
      data && format == 32) {
    // As in atom_list, format 32 means one long per item, whatever the size of long is.
    auto* v = reinterpret_cast<long*>(data);
    out.assign(v, v + n);
  }
  if (data) XFree(data);
  return out;
}

// Builds the entry for one window in two layers: what the window object reports, then what the X
// server and the window manager report. A window that is not realized yet, or not on X11, gets
// only the first layer.
json describe(GtkShellWindow& w) {
  json r{{"label", w.label()}, {"title", w.title().value_or("")}, {"visible", w.is_visible()},
         {"decorated", w.is_decorated()},
         {"alwaysOnTop", w.is_always_on_top()}};
  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w.gtk()));
  if (!g || !GDK_IS_X11_WINDOW(g)) return r;
  Display* d = GDK_WINDOW_XDISPLAY(g);
  ::Window xid = GDK_WINDOW_XID(g);
  GdkDisplay* gd = gdk_window_get_display(g);
  // The X window can vanish between these calls. Without the trap, the resulting X error would
  // reach GDK's default handler and end the process.
  gdk_x11_display_error_trap_push(gd);
  // Waits until the server has handled the requests sent so far, so the answers below include
  // their effect.
  XSync(d, False);
  XWindowAttributes a{};
  if (XGetWindowAttributes(d, xid, &a)) {
    int x = 0, y = 0;
    ::Window child;
    // The x and y in XWindowAttributes are relative to the parent, which is often the window
    // manager's frame. Translating the window's own 0,0 to the root window gives the place on
    // screen.
    XTranslateCoordinates(d, xid, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    r["xid"] = static_cast<unsigned long>(xid);
    // IsViewable also needs every ancestor to be mapped, so a mapped window inside an unmapped
    // frame counts as not mapped here.
    r["mapped"] = a.map_state == IsViewable;
    r["x"] = x;
    r["y"] = y;
    r["width"] = a.width;
    r["height"] = a.height;
  }
  auto state = atom_list(d, xid, "_NET_WM_STATE");
  r["netWmState"] = state;
  auto has = [&](const char* s) { return std::find(state.begin(), state.end(), s) != state.end(); };
  // Read from the X property and not from the window object, so it can differ from alwaysOnTop
  // while the window manager has not acted.
  r["keepAbove"] = has("_NET_WM_STATE_ABOVE");
  r["skipTaskbar"] = has("_NET_WM_STATE_SKIP_TASKBAR");
  // An empty array when the window manager has set no extents.
  r["frameExtents"] = cardinals(d, xid, "_NET_FRAME_EXTENTS");
  gdk_x11_display_error_trap_pop_ignored(gd);
  return r;
}

GtkShellWindow* find(Backend& b, const json& req) {
  std::string label = req.value("label", "");
  for (GtkShellWindow* w : backend_windows(b))
    if (w->label() == label) return w;
  return nullptr;
}

// One client. It owns a reference to the connection and one to the line reader, borrows the
// backend, and lives until close_connection() frees it.
struct Connection {
  GSocketConnection* conn;
  GDataInputStream* in;
  Backend* backend;
};

void read_next(Connection* c);

void write_line(Connection* c, const json& answer) {
  // Without indentation the dump has no line breaks, and those inside strings are escaped, so the
  // added newline ends exactly one answer. The replace handler keeps invalid UTF-8, for instance
  // from a title, from throwing.
  std::string line = answer.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(c->conn));
  g_output_stream_write_all(out, line.data(), line.size(), nullptr, nullptr, nullptr);
}

void close_connection(Connection* c) {
  g_io_stream_close(G_IO_STREAM(c->conn), nullptr, nullptr);
  g_object_unref(c->in);
  g_object_unref(c->conn);
  delete c;
}

// One turn of the loop: read_next() waits for a line, this parses it, and the answer callback
// writes the reply and calls read_next() again. Because no read is pending meanwhile, a client's
// requests are answered in order. End of stream and read errors both give a null line and end the
// connection.
void on_line(GObject* src, GAsyncResult* res, gpointer p) {
  auto* c = static_cast<Connection*>(p);
  gsize len = 0;
  char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(src), res, &len, nullptr);
  if (!line) return close_connection(c);
  json req = json::parse(line, nullptr, false);
  g_free(line);
  if (req.is_discarded() || !req.is_object()) {
    write_line(c, {{"ok", false}, {"error", "bad request"}});
    return read_next(c);
  }
  // The callback keeps a bare pointer to c, which stays valid because only a finished read can
  // free it. An op must therefore answer exactly once: a second answer would start a second read,
  // and no answer would leave the client waiting.
  handle_test_request(*c->backend, req, [c](json answer) {
    write_line(c, answer);
    read_next(c);
  });
}

void read_next(Connection* c) { g_data_input_stream_read_line_async(c->in, G_PRIORITY_DEFAULT, nullptr, on_line, c); }

class SocketControl final : public TestControl {
 public:
  // Listens as soon as it is constructed and throws if it cannot. The unlink comes first because
  // binding fails while a socket file from an earlier run still exists.
  SocketControl(const std::string& path, Backend& backend) : path_(path), backend_(backend) {
    ::unlink(path.c_str());
    service_ = g_socket_service_new();
    GSocketAddress* addr = g_unix_socket_address_new(path.c_str());
    GError* err = nullptr;
    // Binding creates the socket file, and this mask leaves group and others without permissions
    // on it. The mask belongs to the whole process, so it is put back right after.
    mode_t old = ::umask(077);
    gboolean ok = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), addr, G_SOCKET_TYPE_STREAM,
                                                G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &err);
    ::umask(old);
    g_object_unref(addr);
    if (!ok) {
      std::string msg = err ? err->message : "cannot listen";
      if (err) g_error_free(err);
      throw std::runtime_error("test control socket: " + msg);
    }
    using Incoming = gboolean (*)(GSocketService*, GSocketConnection*, GObject*, gpointer);
    Incoming incoming = +[](GSocketService*, GSocketConnection* conn, GObject*, gpointer self) -> gboolean {
                       auto* s = static_cast<SocketControl*>(self);
                       // The signal only lends conn, so the Connection takes its own reference. It
                       // points at the backend and not at this object, so an accepted client does
                       // not depend on the SocketControl.
                       auto* c = new Connection{G_SOCKET_CONNECTION(g_object_ref(conn)),
                                                g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(conn))),
                                                &s->backend_};
                       read_next(c);
                       return TRUE;
                     };
    g_signal_connect(service_, "incoming", G_CALLBACK(incoming), this);
    g_socket_service_start(service_);
  }
  ~SocketControl() override {
    g_socket_service_stop(service_);
    g_object_unref(service_);
    ::unlink(path_.c_str());
  }

 private:
  std::string path_;
  Backend& backend_;
  GSocketService* service_ = nullptr;
};

// Created on first use, so an op can be registered at any time, even during static initialization.
std::map<std::string, TestOpHandler>& extra_ops() {
  static std::map<std::string, TestOpHandler> ops;
  return ops;
}

}  // namespace

void register_test_op(const std::string& op, TestOpHandler handler) { extra_ops()[op] = std::move(handler); }

void unregister_test_op(const std::string& op) { extra_ops().erase(op); }

// Looks at windows and exit first, then at registered ops, then at the rest. A registered op can
// thus replace close or eval but not windows or exit.
void handle_test_request(Backend& backend, const json& req, std::function<void(json)> answer) {
  const std::string op = req.value("op", "");
  // Holds answer by reference, so it may be called only while this function runs and before answer
  // is moved away.
  auto fail = [&](const std::string& e) { answer({{"ok", false}, {"error", e}}); };
  if (op == "windows") {
    json list = json::array();
    for (GtkShellWindow* w : backend_windows(backend)) list.push_back(describe(*w));
    return answer({{"ok", true}, {"windows", list}});
  }
  if (op == "exit") {
    // As the page's quit does: pending store changes written, tray removed.
    request_exit(backend, req.value("code", 0));
    return answer({{"ok", true}});
  }
  if (auto extra = extra_ops().find(op); extra != extra_ops().end()) return extra->second(req, answer);
  if (op == "clear_memory_cache") {
    // What the engine's memory cache holds (resources and their decoded pictures), read by what
    // emptying it gives back.
    auto windows = backend_windows(backend);
    if (windows.empty()) return fail("no window");
    WebKitWebsiteDataManager* dm =
        webkit_web_context_get_website_data_manager(webkit_web_view_get_context(windows.front()->view()));
    // The C callback can carry only a pointer, so the function moves to the heap. The callback's
    // unique_ptr takes it back and frees it after the reply.
    auto* done = new std::function<void(json)>(std::move(answer));
    webkit_website_data_manager_clear(
        dm, WEBKIT_WEBSITE_DATA_MEMORY_CACHE, 0, nullptr,
        +[](GObject* src, GAsyncResult* res, gpointer p) {
          std::unique_ptr<std::function<void(json)>> reply(static_cast<std::function<void(json)>*>(p));
          GError* err = nullptr;
          const bool ok = webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(src), res, &err);
          json r{{"ok", ok}};
          if (err) {
            r["error"] = err->message;
            g_error_free(err);
          }
          (*reply)(r);
        },
        done);
    return;
  }
  // All remaining ops need a window, so an unknown op with an unknown label is reported as a
  // missing window.
  GtkShellWindow* w = find(backend, req);
  if (!w) return fail("no window " + req.value("label", std::string()));
  Status s;
  if (op == "close") {
    s = w->request_close();
  } else if (op == "show") {
    s = w->show();
  } else if (op == "hide") {
    s = w->hide();
  } else if (op == "set_size") {
    s = w->set_size(LogicalSize{req.value("width", 0.0), req.value("height", 0.0)});
  } else if (op == "eval") {
    // The script finishes later, so the callback keeps its own copy of answer and this function
    // returns without replying.
    w->eval_main_world(req.value("script", ""), [answer](Result<json> r) {
      if (r) answer({{"ok", true}, {"value", r.value()}});
      else answer({{"ok", false}, {"error", r.error()}});
    });
    return;
  } else {
    return fail("unknown op " + op);
  }
  if (!s) return fail(s.error());
  answer({{"ok", true}});
}

std::unique_ptr<TestControl> start_test_control(const std::string& path, Backend& backend) {
  return std::make_unique<SocketControl>(path, backend);
}

}  // namespace purrbox::shell
