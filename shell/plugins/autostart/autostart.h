// Launch at login through an XDG autostart entry: <config>/autostart/<name>.desktop starting the
// running executable with the given arguments (the program gives none).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace purrbox::shell::autostart {

class AutostartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One argument of an Exec line: quoted by the Desktop Entry rules, then with the string-value
// escapes applied, ready to stand after "Exec=".
std::string quote_exec_argument(std::string_view arg);
// The reverse, for a whole Exec value: string escapes undone, then split into arguments, quotes
// removed and "%%" turned into "%". Throws AutostartError for a malformed value.
std::vector<std::string> parse_exec(std::string_view value);

class Autostart {
 public:
  // autostart_dir is $XDG_CONFIG_HOME/autostart; name names the entry ("PurrBox").
  Autostart(std::filesystem::path autostart_dir, std::string name, std::string executable,
            std::vector<std::string> args = {});

  const std::filesystem::path& entry_path() const { return entry_; }
  const std::string& executable() const { return executable_; }

  void enable();   // writes the entry, replacing one the desktop may have switched off
  void disable();  // removes the entry; fails when there is none
  // Whether the entry exists and is not switched off (Hidden=true or
  // X-GNOME-Autostart-enabled=false). Fails only when the entry cannot be read.
  bool is_enabled() const;

  std::string entry_text() const;

 private:
  std::filesystem::path entry_;
  std::string name_;
  std::string executable_;
  std::vector<std::string> args_;
};

}  // namespace purrbox::shell::autostart
