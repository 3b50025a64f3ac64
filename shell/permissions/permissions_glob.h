#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace purrbox::shell {

// A glob pattern over labels, compiled once: "*" (and "**") any run of characters, "?" one
// character, "[abc]", "[a-z]", "[!x]" classes, "\" escapes the next character. Labels hold no path
// separators, so "*" crosses everything. A pattern without wildcards matches only itself.
class GlobPattern {
 public:
  // Throws std::invalid_argument for an unterminated class or a trailing escape.
  static GlobPattern compile(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& source() const { return source_; }

 private:
  struct Token {
    enum class Kind { Literal, AnyOne, AnyRun, Class } kind;
    char literal = 0;
    bool negated = false;
    std::vector<std::pair<char, char>> ranges;  // for Class
    bool accepts(char c) const;
  };

  std::string source_;
  std::vector<Token> tokens_;
};

}  // namespace purrbox::shell
