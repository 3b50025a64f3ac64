/*
 * Turns the text of a page message into a command and its arguments. A linear scan bounds the
 * nesting first, then the JSON is parsed and its shape checked.
 */
#include "shell/bridge/message.h"

namespace purrbox::shell {
namespace {

bool nesting_within(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // An escaped quote must not end the string, or brackets in the text after it would count as
      // nesting.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') {
      if (++depth > limit) return false;
    } else if (c == '}' || c == ']') {
      // Unmatched closers can take this below zero; the parser then refuses the text.
      --depth;
    }
  }
  return true;
}

}  // namespace

std::optional<PageMessage> parse_page_message(std::string_view text) {
  if (!nesting_within(text, kMaxMessageDepth)) return std::nullopt;
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                                             /*ignore_comments=*/false);
  // With exceptions off, malformed text comes back as a discarded value.
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  auto cmd = doc.find("cmd");
  if (cmd == doc.end() || !cmd->is_string()) return std::nullopt;
  PageMessage m;
  m.cmd = cmd->get<std::string>();
  auto args = doc.find("args");
  if (args == doc.end()) {
    m.args = nlohmann::json::object();
  } else if (args->is_object()) {
    m.args = std::move(*args);
  } else {
    return std::nullopt;
  }
  return m;
}

}  // namespace purrbox::shell
