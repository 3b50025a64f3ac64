// Test-only build of the program with one start-up failure injected, chosen by PURRBOX_SEAM:
// thread (the context thread cannot be created), context (building the context fails), plugin (a
// plugin fails to initialise), window (the second window cannot be created).
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "src/lib/app.h"

namespace {

using namespace purrbox;
using namespace purrbox::shell;

class FailingAutostart final : public CommandPlugin {
 public:
  FailingAutostart() : CommandPlugin("autostart") {}
  void init(const Json&, AppHandle&) override { throw std::runtime_error("cannot read the executable's path"); }
};

// Forwards everything but refuses to create one window.
class RefusingBackend final : public Backend {
 public:
  RefusingBackend(std::unique_ptr<Backend> inner, std::string label) : inner_(std::move(inner)), label_(std::move(label)) {}
  void prepare(const AppContext& c, BackendHost& h) override { inner_->prepare(c, h); }
  Window& create_window(const WindowDefinition& d) override {
    if (d.label == label_) throw std::runtime_error("no web view runtime");
    return inner_->create_window(d);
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
  std::string label_;
};

}  // namespace

int main(int argc, char** argv) {
  static StartupSeams seams;
  const char* seam = std::getenv("PURRBOX_SEAM");
  std::string s = seam ? seam : "";
  if (s == "thread") seams.createThread = [](pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; };
  if (s == "context") seams.beforeContext = [] { throw std::runtime_error("injected context failure"); };
  if (s == "plugin") seams.autostartPlugin = [] { return std::make_unique<FailingAutostart>(); };
  if (s == "window")
    seams.wrapBackend = [](std::unique_ptr<Backend> b) -> std::unique_ptr<Backend> {
      return std::make_unique<RefusingBackend>(std::move(b), "preference");
    };
  set_startup_seams(&seams);
  return program_entry(argc, argv);
}
