// What the files of GtkShellWindow share: the local origin and the rounding of logical pixels.
#pragma once

#include <cmath>
#include <cstring>

namespace purrbox::shell::window_parts {

inline constexpr const char* kLocalPrefix = "purrbox://localhost";

// Our own origin, and nothing that merely starts like it ("purrbox://localhost.evil").
inline bool is_local(const char* uri) {
  if (!uri) return false;
  size_t n = std::strlen(kLocalPrefix);
  if (std::strncmp(uri, kLocalPrefix, n) != 0) return false;
  char next = uri[n];
  return next == '\0' || next == '/' || next == '?' || next == '#';
}

inline int rounded(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace purrbox::shell::window_parts
