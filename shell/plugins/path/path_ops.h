// Pure POSIX path operations: strings in, strings out, no file system access.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace purrbox::shell::path {

bool is_absolute(std::string_view p);

// Whether one of the "/"-separated parts is "..", which would lead out of a folder.
bool has_dot_dot_part(std::string_view p);

// Lexical clean-up: collapses repeated slashes, drops "." parts, folds "x/.." pairs and any ".."
// that would climb above the root; no trailing slash (but for "/"). The empty path becomes ".".
std::string normalize(std::string_view p);

// Joins the parts with "/" and normalises; empty parts are skipped, none at all gives ".".
std::string join(const std::vector<std::string>& parts);

// Resolves the parts from right to left against cwd: the last absolute part restarts the path.
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);

// The parent: "/a/b" -> "/a", "a" -> ".", "/" -> "/"; trailing slashes are ignored.
std::string dirname(std::string_view p);

// The last part without trailing slashes; ext, when the name ends with it and is not only ext,
// is cut off ("a/b.txt", ".txt" -> "b").
std::string basename(std::string_view p, std::optional<std::string_view> ext = std::nullopt);

// The last part's extension with its dot ("b.tar.gz" -> ".gz"); "" when there is none, also for
// names that only start with dots (".bashrc").
std::string extname(std::string_view p);

}  // namespace purrbox::shell::path
