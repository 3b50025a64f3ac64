// Accelerator texts in GTK's syntax: what the GTK desktop accepts and binds (no display needed).
#include <gtest/gtest.h>

#include "shell/gtk/gtk_accelerator.h"

namespace purrbox::shell::testing {
namespace {

// Each row pairs an accelerator text with its expected GTK form, or nullopt where it must be
// refused. In "Ctrl++" the second plus is the key itself, while "Ctrl+" names no key at all.
TEST(MenuAccelerator, TextsAsGtkReadsThem) {
  struct Case {
    const char* in;
    std::optional<std::string> out;
  };
  const Case cases[] = {{"CmdOrCtrl+Q", "<Control>q"},
                        {"Shift+Alt+F4", "<Shift><Alt>F4"},
                        {"Super+Space", "<Super>space"},
                        {"Ctrl++", "<Control>plus"},
                        {"Control+KeyA", "<Control>a"},
                        {"ArrowUp", "Up"},
                        {"Ctrl+", std::nullopt},
                        {"Hyper+A", std::nullopt},
                        {"Ctrl+F99", std::nullopt},
                        {"Ctrl+Nope", std::nullopt},
                        {"", std::nullopt}};
  // The loop goes on after a mismatch, so the input is printed to tell which row failed.
  for (const Case& c : cases) EXPECT_EQ(menu::gtk_accelerator(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace purrbox::shell::testing
