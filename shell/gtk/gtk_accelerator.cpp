/*
 * Translates accelerator texts into GTK's accelerator syntax. The text is split at its plus signs;
 * all parts but the last must be known modifiers, and the last is looked up as a key, with letter
 * case ignored throughout. An unknown part rejects the whole text, so callers get either a full
 * translation or nullopt, not a partial one.
 */
#include "shell/gtk/gtk_accelerator.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace purrbox::shell::menu {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
  // for non-ASCII bytes.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Key names of the accelerator syntax, lower case, to GDK key names.
std::optional<std::string> key_name(std::string_view key) {
  // One character is a letter, a digit or listed punctuation. "F" alone ends here as the letter
  // "f", so it does not reach the function-key test.
  if (key.size() == 1) {
    unsigned char c = static_cast<unsigned char>(key[0]);
    if (std::isalnum(c)) return std::string(1, static_cast<char>(std::tolower(c)));
    static const std::map<char, const char*> punct{{'=', "equal"}, {'-', "minus"}, {'+', "plus"}, {',', "comma"},
                                                   {'.', "period"}, {'/', "slash"}, {';', "semicolon"},
                                                   {'\'', "apostrophe"}, {'[', "bracketleft"}, {']', "bracketright"},
                                                   {'\\', "backslash"}, {'`', "grave"}};
    auto it = punct.find(static_cast<char>(c));
    if (it != punct.end()) return std::string(it->second);
    return std::nullopt;
  }
  std::string k = lower(key);
  // Needs a digit after the f and nothing else, so "f5" gives "F5", while "f25" is out of range
  // and yields nullopt.
  if (k.size() >= 2 && k[0] == 'f' && std::all_of(k.begin() + 1, k.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    int n = std::stoi(k.substr(1));
    if (n >= 1 && n <= 24) return "F" + std::to_string(n);
    return std::nullopt;
  }
  // Browser-style code names reduce to their last character: "KeyQ" becomes "q" and, on the next
  // line, "Digit7" becomes "7". The exact lengths keep longer words from matching.
  if (k.rfind("key", 0) == 0 && k.size() == 4) return key_name(k.substr(3));
  if (k.rfind("digit", 0) == 0 && k.size() == 6) return key_name(k.substr(5));
  static const std::map<std::string, const char*, std::less<>> named{
      {"space", "space"},       {"enter", "Return"},       {"return", "Return"},     {"tab", "Tab"},
      {"escape", "Escape"},     {"esc", "Escape"},         {"backspace", "BackSpace"}, {"delete", "Delete"},
      {"insert", "Insert"},     {"home", "Home"},          {"end", "End"},           {"pageup", "Page_Up"},
      {"pagedown", "Page_Down"}, {"up", "Up"},             {"down", "Down"},         {"left", "Left"},
      {"right", "Right"},       {"arrowup", "Up"},         {"arrowdown", "Down"},    {"arrowleft", "Left"},
      {"arrowright", "Right"},  {"plus", "plus"},          {"minus", "minus"},       {"equal", "equal"},
      {"comma", "comma"},       {"period", "period"},      {"slash", "slash"},       {"semicolon", "semicolon"}};
  // Several spellings share one GDK name, such as "esc" and "escape"; a modifier name is not in
  // the table, so "Shift" alone gives nullopt.
  auto it = named.find(k);
  if (it != named.end()) return std::string(it->second);
  return std::nullopt;
}

}  // namespace

// Modifiers keep the order they were written in, so "Shift+Ctrl+Q" becomes "<Shift><Control>q". A
// text without modifiers, such as "Q", gives just "q".
std::optional<std::string> gtk_accelerator(std::string_view accelerator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // "+" alone or at the end is the key itself ("Ctrl++").
  for (std::size_t i = 0; i < accelerator.size(); ++i) {
    // A plus separates only when text precedes it. In "Ctrl++" the one at index 4 closes "Ctrl"
    // and moves start to 5; the one at index 5 sits at start and stays as the key, giving
    // "<Control>plus".
    if (accelerator[i] == '+' && i > start) {
      parts.push_back(accelerator.substr(start, i - start));
      start = i + 1;
    }
  }
  // Catches an empty text and a text such as "Ctrl+", where nothing follows the separator. Past
  // this point `parts` has at least one entry, which parts.back() relies on.
  if (start >= accelerator.size()) return std::nullopt;
  parts.push_back(accelerator.substr(start));
  std::string mods;
  // Stops before the last part, which is the key.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string m = lower(parts[i]);
    if (m == "shift") mods += "<Shift>";
    else if (m == "ctrl" || m == "control" || m == "cmdorctrl" || m == "commandorcontrol" || m == "cmdorcontrol" ||
             m == "commandorctrl")
      mods += "<Control>";
    else if (m == "alt" || m == "option") mods += "<Alt>";
    else if (m == "super" || m == "cmd" || m == "command" || m == "meta") mods += "<Super>";
    else return std::nullopt;
  }
  auto key = key_name(parts.back());
  if (!key) return std::nullopt;
  return mods + *key;
}

}  // namespace purrbox::shell::menu
