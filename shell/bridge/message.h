// The page → shell message: the relay posts JSON.stringify({cmd, args}).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace purrbox::shell {

struct PageMessage {
  std::string cmd;
  nlohmann::json args;  // always an object ({} when absent)
};

// Nesting deeper than this is refused before parsing (answers are serialised recursively).
inline constexpr int kMaxMessageDepth = 64;

// Strict parse: one JSON object, a string `cmd`, `args` an object or absent; nothing else.
// std::nullopt for anything else (the page gets "invalid message").
std::optional<PageMessage> parse_page_message(std::string_view text);

}  // namespace purrbox::shell
