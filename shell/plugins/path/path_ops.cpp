/*
 * Works on paths purely as text, splitting at "/" and never asking whether anything exists or is a
 * link. join and resolve only concatenate and leave the clean-up to normalize, while extname
 * builds on basename. Results are new strings, so they don't depend on the lifetime of the
 * arguments.
 */
#include "shell/plugins/path/path_ops.h"

namespace purrbox::shell::path {

bool is_absolute(std::string_view p) { return !p.empty() && p.front() == '/'; }

bool has_dot_dot_part(std::string_view p) {
  std::size_t i = 0;
  // The bound is inclusive so that an empty last part is visited too; after it i is size + 1 and
  // the loop ends. Whole parts are compared, so "a..b" and "..." pass.
  while (i <= p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    if (p.substr(i, j - i) == "..") return true;
    i = j + 1;
  }
  return false;
}

std::string normalize(std::string_view p) {
  if (p.empty()) return ".";
  const bool absolute = is_absolute(p);
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i <= p.size()) {
    std::size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    std::string_view part = p.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." removes the part before it, unless that is itself a kept "..": "a/b/../c" gives
      // "a/c", "../../x" stays whole, and "/../x" gives "/x".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return absolute ? "/" : ".";
  std::string out;
  for (const auto part : parts) {
    if (absolute || !out.empty()) out.push_back('/');
    out.append(part.data(), part.size());
  }
  return out;
}

// An absolute part doesn't restart the path here, unlike in resolve: {"a", "/b"} gives "a/b".
std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string out(cwd);
  for (const auto& part : parts) {
    if (part.empty()) continue;
    // With cwd "/w", the parts {"a", "/b", "c"} take out through "/w/a", "/b" and "/b/c".
    if (is_absolute(part)) {
      out = part;
    } else {
      out += '/';
      out += part;
    }
  }
  return normalize(out);
}

namespace {
// p without trailing slashes; a path of slashes only keeps one.
std::string_view strip_trailing_slashes(std::string_view p) {
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  return p;
}
}  // namespace

std::string dirname(std::string_view p) {
  p = strip_trailing_slashes(p);
  const auto slash = p.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // Stripped again for repeated slashes: "/a//b" leaves "/a/" and then "/a". For "/a" nothing is
  // left, which means the root.
  std::string_view parent = strip_trailing_slashes(p.substr(0, slash));
  if (parent.empty()) return "/";
  return std::string(parent);
}

std::string basename(std::string_view p, std::optional<std::string_view> ext) {
  p = strip_trailing_slashes(p);
  if (p == "/") return "";
  const auto slash = p.rfind('/');
  std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
  if (ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext)) {
    name.remove_suffix(ext->size());
  }
  return std::string(name);
}

std::string extname(std::string_view p) {
  const std::string name = basename(p);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  // Compares the first character that isn't a dot with the last dot. ".bashrc" has 1 against 0, so
  // no extension; ".a.txt" has 1 against 2 and gives ".txt".
  if (name.find_first_not_of('.') >= dot) return "";  // ".bashrc", "..", "..."
  return name.substr(dot);
}

}  // namespace purrbox::shell::path
