/*
 * Turns a label pattern into a list of tokens once, then tests texts against that list. compile()
 * checks the syntax as it goes and throws before a pattern exists, so matches() has no error path.
 * matches() passes single characters to Token::accepts() and handles runs itself, since a run may
 * take no character or many.
 */
#include "shell/permissions/permissions_glob.h"

#include <stdexcept>

namespace purrbox::shell {

bool GlobPattern::Token::accepts(char c) const {
  switch (kind) {
    case Kind::Literal:
      return c == literal;
    case Kind::AnyOne:
      return true;
    case Kind::AnyRun:
      return true;
    case Kind::Class: {
      bool in = false;
      for (const auto& [lo, hi] : ranges) {
        // Compared as unsigned so that bytes from 0x80 up rank above ASCII even where char is
        // signed; compile() orders range ends the same way.
        if (static_cast<unsigned char>(c) >= static_cast<unsigned char>(lo) &&
            static_cast<unsigned char>(c) <= static_cast<unsigned char>(hi)) {
          in = true;
          break;
        }
      }
      return in != negated;
    }
  }
  return false;
}

GlobPattern GlobPattern::compile(std::string_view pattern) {
  GlobPattern glob;
  glob.source_ = std::string(pattern);
  const std::size_t n = pattern.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = pattern[i];
    Token token{};
    if (c == '*') {
      while (i + 1 < n && pattern[i + 1] == '*') ++i;
      // Neighbouring stars give one token: "a**b" becomes a, AnyRun, b.
      token.kind = Token::Kind::AnyRun;
    } else if (c == '?') {
      token.kind = Token::Kind::AnyOne;
    } else if (c == '\\') {
      if (i + 1 >= n) throw std::invalid_argument("glob pattern ends in an escape: " + glob.source_);
      token.kind = Token::Kind::Literal;
      token.literal = pattern[++i];
    } else if (c == '[') {
      token.kind = Token::Kind::Class;
      std::size_t j = i + 1;
      if (j < n && (pattern[j] == '!' || pattern[j] == '^')) {
        token.negated = true;
        ++j;
      }
      bool closed = false;
      // A "]" in first place is a member, not the end: "[]a]" accepts "]" and "a", while "[]" is
      // unterminated.
      bool first = true;
      while (j < n) {
        char lo = pattern[j];
        if (lo == ']' && !first) {
          closed = true;
          break;
        }
        first = false;
        if (lo == '\\') {
          if (j + 1 >= n) break;
          lo = pattern[++j];
        }
        char hi = lo;
        // A "-" makes a range only with a member after it: "[a-c]" stores (a, c), "[a-]" stores
        // "a" and "-" singly.
        if (j + 2 < n && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
          hi = pattern[j + 2];
          j += 2;
          if (static_cast<unsigned char>(hi) < static_cast<unsigned char>(lo)) {
            throw std::invalid_argument("glob pattern has a reversed range: " + glob.source_);
          }
        }
        token.ranges.emplace_back(lo, hi);
        ++j;
      }
      if (!closed) throw std::invalid_argument("glob pattern has an unterminated class: " + glob.source_);
      i = j;
    } else {
      token.kind = Token::Kind::Literal;
      token.literal = c;
    }
    glob.tokens_.push_back(std::move(token));
  }
  return glob;
}

bool GlobPattern::matches(std::string_view text) const {
  // Greedy match with one backtrack point per "*": linear in practice, no recursion.
  std::size_t t = 0, p = 0;
  std::size_t star_p = std::string::npos, star_t = 0;
  while (t < text.size()) {
    if (p < tokens_.size() && tokens_[p].kind == Token::Kind::AnyRun) {
      star_p = p++;
      star_t = t;
    } else if (p < tokens_.size() && tokens_[p].accepts(text[t])) {
      ++p;
      ++t;
    } else if (star_p != std::string::npos) {
      // The last star takes one more character and the rest is retried. With "a*c" on "abcc" the
      // first "c" uses up the pattern too early, so the star grows to "bc" and the second "c" ends
      // the match.
      p = star_p + 1;
      t = ++star_t;
    } else {
      return false;
    }
  }
  while (p < tokens_.size() && tokens_[p].kind == Token::Kind::AnyRun) ++p;
  return p == tokens_.size();
}

}  // namespace purrbox::shell
