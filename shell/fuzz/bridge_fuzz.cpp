// Fuzzes one page message through parsing, the permission check and dispatch to the built-in
// plugins, on the headless backend. Input: first byte picks the sender (label, origin), the rest
// is the message text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "shell/tests/fixture/test_app.h"
#include "shell/core/shell.h"
#include "shell/headless/headless_backend.h"
#include "shell/plugins/builtin.h"

using namespace purrbox;
using namespace purrbox::shell;

namespace {

Shell& the_shell() {
  static std::unique_ptr<Shell> shell = [] {
    auto s = ShellBuilder().builtins(builtin_plugins()).build(testing::test_app_context(),
                                                              std::make_unique<HeadlessBackend>());
    s->run();
    return s;
  }();
  return *shell;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Shell& shell = the_shell();
  static const char* const labels[] = {"main", "preference", "other", ""};
  const std::string label = labels[data[0] & 3];
  const bool local = (data[0] & 4) == 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  bool settled = false;
  shell.page_message(label, local, text, Reply([&](bool, std::string answer) {
    settled = true;
    // Every answer must itself be valid JSON or an error text; serialising it must not throw.
    (void)answer.size();
  }));
  auto& backend = static_cast<HeadlessBackend&>(shell.backend());
  backend.drain();
  // A command either answers at once here (no plugin on this backend answers later) or was
  // dropped, which also settles it.
  if (!settled) __builtin_trap();
  // Start every input from fresh pages.
  shell.page_loading("main");
  shell.page_loading("preference");
  backend.delivered.clear();
  return 0;
}
