/*
 * Keeps launch at login as one desktop entry file, and that file is the only state: enable()
 * writes it, disable() removes it, and is_enabled() reads it again on each call, so changes made
 * by the desktop or the user count at once. Text passes through two layers of escaping, Exec
 * quoting inside and string-value escapes outside, and parse_exec() undoes them in the opposite
 * order. Failures come out as AutostartError.
 */
#include "shell/plugins/autostart/autostart.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "shell/plugins/path/atomic_file.h"
#include "shell/plugins/path/base_dirs.h"

namespace fs = std::filesystem;

namespace purrbox::shell::autostart {

namespace {

// Desktop Entry string values: backslash, and the characters a line cannot hold.
std::string escape_string_value(std::string_view s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Works in one pass, so an escaped backslash cannot start a second escape: two backslashes and an
// "n" give a backslash and an "n", not a newline. Unknown escapes and a lone backslash at the end
// stay as they are.
std::string unescape_string_value(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    switch (s[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default:
        out += '\\';
        out += s[i];
    }
  }
  return out;
}

std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return "";
  // The carriage return is dropped at the end so that "[Desktop Entry]" from a file with CRLF line
  // ends still equals the header is_enabled() looks for.
  const auto e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

// Quotes even plain arguments, so spaces need no special case and an empty argument survives as a
// pair of quotes. For example, 100% becomes "100%%".
std::string quote_exec_argument(std::string_view arg) {
  // Inside double quotes, `"`, `` ` ``, `$` and `\` take a backslash; `%` is doubled anywhere.
  std::string quoted = "\"";
  for (const char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The string-value escapes come on top, so one backslash in the path becomes four.
  return escape_string_value(quoted);
}

// in_arg, not the length of cur, tells whether an argument has begun: "" yields an empty argument,
// while extra spaces yield none. A quoted part joins the text beside it, so "a b"c is the single
// argument a bc.
std::vector<std::string> parse_exec(std::string_view value) {
  const std::string s = unescape_string_value(value);
  std::vector<std::string> args;
  std::string cur;
  bool in_arg = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      in_arg = true;
      for (++i;; ++i) {
        if (i >= s.size()) throw AutostartError("unterminated quote in Exec");
        if (s[i] == '"') break;
        if (s[i] == '\\') {
          if (++i >= s.size()) throw AutostartError("unterminated quote in Exec");
          if (std::strchr("\"`$\\", s[i]) == nullptr) throw AutostartError("bad escape in Exec");
        } else if (s[i] == '%') {
          if (++i >= s.size() || s[i] != '%') throw AutostartError("field code inside quotes in Exec");
        }
        // After an escape or "%%", i stands on the second character, so just that one is kept.
        cur += s[i];
      }
    } else if (c == ' ') {
      if (in_arg) args.push_back(std::move(cur));
      cur.clear();
      in_arg = false;
    } else if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') {
      cur += '%';
      ++i;
      in_arg = true;
    } else {
      cur += c;
      in_arg = true;
    }
  }
  if (in_arg) args.push_back(std::move(cur));
  return args;
}

// entry_ is declared before name_ and so is built first, while the name parameter still holds its
// text; swapping the two members would build the path from a moved-from string.
Autostart::Autostart(fs::path autostart_dir, std::string name, std::string executable,
                     std::vector<std::string> args)
    : entry_(std::move(autostart_dir) / (name + ".desktop")),
      name_(std::move(name)),
      executable_(std::move(executable)),
      args_(std::move(args)) {
  // A slash would lead the entry out of its folder: joined to a path, "/x.desktop" replaces the
  // folder altogether. Nothing has been written by this point.
  if (name_.empty() || name_.find('/') != std::string::npos || name_ == "." || name_ == "..") {
    throw AutostartError("launch at login needs a plain entry name, not \"" + name_ + "\"");
  }
}

// Each argument is quoted on its own and joined by a space, the separator parse_exec() splits at.
// Escaping the name keeps a newline in it from starting another key.
std::string Autostart::entry_text() const {
  std::string exec = quote_exec_argument(executable_);
  for (const auto& a : args_) exec += " " + quote_exec_argument(a);
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=" + escape_string_value(name_) + "\n"
         "Exec=" + exec + "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

void Autostart::enable() {
  try {
    purrbox::shell::path::write_file_atomically(entry_, entry_text());
  } catch (const purrbox::shell::path::PathError& e) {
    // Converted because callers such as the autostart plugin catch only AutostartError.
    throw AutostartError(e.what());
  }
}

void Autostart::disable() {
  std::error_code ec;
  // remove() returns false both on failure and when there was no file; only the error code tells
  // the two apart.
  if (!fs::remove(entry_, ec)) {
    if (ec) throw AutostartError("cannot remove " + entry_.string() + ": " + ec.message());
    throw AutostartError("launch at login is not enabled: " + entry_.string() + " does not exist");
  }
}

bool Autostart::is_enabled() const {
  std::error_code ec;
  if (!fs::exists(entry_, ec)) {
    // A missing folder, or a file where a folder should be, means not enabled; other errors, such
    // as denied access, must not pass for "off".
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
      throw AutostartError("cannot read " + entry_.string() + ": " + ec.message());
    }
    return false;
  }
  if (!fs::is_regular_file(entry_, ec)) {
    throw AutostartError("cannot read " + entry_.string() + ": it is not a file");
  }
  std::ifstream in(entry_, std::ios::binary);
  if (!in) throw AutostartError("cannot read " + entry_.string() + ": " + std::strerror(errno));
  bool in_main_group = false;
  // Neither key is required, so an entry without them counts as on.
  bool on = true;
  for (std::string line; std::getline(in, line);) {
    const std::string t = trim(line);
    if (t.empty() || t.front() == '#') continue;
    if (t.front() == '[') {
      // Keys count only in the main group; a "Hidden" under, say, an action group is skipped.
      in_main_group = t == "[Desktop Entry]";
      continue;
    }
    if (!in_main_group) continue;
    const auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = trim(std::string_view(t).substr(0, eq));
    const std::string value = trim(std::string_view(t).substr(eq + 1));
    if (key == "Hidden" && value == "true") on = false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") on = false;
  }
  // getline() stops at a read error as it does at the end of the file; without this check a
  // half-read entry could be reported as on.
  if (in.bad()) throw AutostartError("cannot read " + entry_.string());
  return on;
}

}  // namespace purrbox::shell::autostart
