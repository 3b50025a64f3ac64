// The program for the bridge benchmark: the real shell and web app, plus a bare script-message
// handler "purrbox-echo" in every view's main world that answers each message with its own text.
// It is the baseline the bridge is measured against; the shipped program has no such handler.
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/gtk/gtk_window.h"
#include "src/lib/app.h"

namespace {

using namespace purrbox;
using namespace purrbox::shell;

gboolean on_echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  char* text = jsc_value_to_string(value);
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), text ? text : "");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  g_free(text);
  return TRUE;
}

// Forwards everything; adds the echo handler to each view it creates.
class EchoBackend final : public Backend {
 public:
  explicit EchoBackend(std::unique_ptr<Backend> inner) : inner_(std::move(inner)) {}
  void prepare(const AppContext& c, BackendHost& h) override { inner_->prepare(c, h); }
  Window& create_window(const WindowDefinition& d) override {
    Window& w = inner_->create_window(d);
    if (auto* g = dynamic_cast<GtkShellWindow*>(&w)) {
      WebKitUserContentManager* ucm = webkit_web_view_get_user_content_manager(g->view());
      g_signal_connect(ucm, "script-message-with-reply-received::purrbox-echo", G_CALLBACK(on_echo), nullptr);
      webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "purrbox-echo", nullptr);
    }
    return w;
  }
  int run() override { return inner_->run(); }
  void quit(int code) override { inner_->quit(code); }
  void post(std::function<void()> fn) override { inner_->post(std::move(fn)); }
  void deliver_channel(const std::string& l, const std::string& d) override { inner_->deliver_channel(l, d); }
  std::vector<Monitor> monitors() override { return inner_->monitors(); }
  std::optional<Monitor> primary_monitor() override { return inner_->primary_monitor(); }
  Result<PhysicalPosition> cursor_position() override { return inner_->cursor_position(); }

 private:
  std::unique_ptr<Backend> inner_;
};

}  // namespace

int main(int argc, char** argv) {
  static StartupSeams seams;
  seams.wrapBackend = [](std::unique_ptr<Backend> b) -> std::unique_ptr<Backend> {
    return std::make_unique<EchoBackend>(std::move(b));
  };
  set_startup_seams(&seams);
  return program_entry(argc, argv);
}
