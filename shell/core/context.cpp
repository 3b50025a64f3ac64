/*
 * Parses version and URL texts into their parts and writes them back as text. Both parsers cut the
 * text at its separators and check each piece, throwing std::invalid_argument that quotes the
 * whole input. The character checks use plain ASCII ranges, so the locale has no effect.
 */
#include "shell/core/context.h"

#include <stdexcept>

namespace purrbox::shell {

namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::uint64_t parse_number(std::string_view s, std::string_view text) {
  // Nineteen digits always fit in 64 bits, so the loop below cannot overflow. "0" passes, "01"
  // does not.
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0') || s.size() > 19)
    throw std::invalid_argument("invalid version `" + std::string(text) + "`");
  std::uint64_t v = 0;
  for (char c : s) v = v * 10 + static_cast<std::uint64_t>(c - '0');
  return v;
}

// Dot-separated identifiers of [0-9A-Za-z-]; numeric ones without leading zeros (pre-release only).
void check_identifiers(std::string_view s, bool numericRule, std::string_view text) {
  size_t start = 0;
  while (true) {
    size_t dot = s.find('.', start);
    std::string_view id = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Catches an empty text, a leading or trailing dot and two dots in a row, as in "rc..1".
    if (id.empty()) throw std::invalid_argument("invalid version `" + std::string(text) + "`");
    for (char c : id) {
      bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!ok) throw std::invalid_argument("invalid version `" + std::string(text) + "`");
    }
    if (numericRule && all_digits(id) && id.size() > 1 && id[0] == '0')
      throw std::invalid_argument("invalid version `" + std::string(text) + "`");
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
}

}  // namespace

SemVer parse_semver(std::string_view text) {
  SemVer v;
  std::string_view rest = text;
  // The build part goes first because it may hold dashes itself: "1.2.3+a-b" has build "a-b" and
  // no pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    v.build = std::string(rest.substr(plus + 1));
    check_identifiers(v.build, false, text);
    rest = rest.substr(0, plus);
  }
  // Only the first dash separates, so "1.2.3-a-b" gives the pre-release "a-b".
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(rest.substr(dash + 1));
    check_identifiers(v.pre, true, text);
    rest = rest.substr(0, dash);
  }
  auto d1 = rest.find('.');
  // Passes npos on, since d1 + 1 would otherwise wrap to 0 and search from the start.
  auto d2 = d1 == std::string_view::npos ? d1 : rest.find('.', d1 + 1);
  if (d1 == std::string_view::npos || d2 == std::string_view::npos || rest.find('.', d2 + 1) != std::string_view::npos)
    throw std::invalid_argument("invalid version `" + std::string(text) + "`");
  v.major = parse_number(rest.substr(0, d1), text);
  v.minor = parse_number(rest.substr(d1 + 1, d2 - d1 - 1), text);
  v.patch = parse_number(rest.substr(d2 + 1), text);
  return v;
}

std::string SemVer::to_string() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  // The parser refuses a bare "-" or "+", so an empty field means the part was absent and no
  // separator is written.
  if (!pre.empty()) s += "-" + pre;
  if (!build.empty()) s += "+" + build;
  return s;
}

ParsedUrl parse_url(std::string_view text) {
  ParsedUrl u;
  auto sep = text.find("://");
  if (sep == std::string_view::npos || sep == 0) throw std::invalid_argument("invalid url `" + std::string(text) + "`");
  for (char c : text.substr(0, sep)) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) throw std::invalid_argument("invalid url `" + std::string(text) + "`");
    u.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  std::string_view rest = text.substr(sep + 3);
  auto slash = rest.find('/');
  // With no slash, npos as the length takes all of the rest, and the path becomes "/".
  std::string_view authority = rest.substr(0, slash);
  u.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
  auto colon = authority.rfind(':');
  std::string_view host = authority.substr(0, colon);
  if (colon != std::string_view::npos) {
    std::string_view port = authority.substr(colon + 1);
    // The order matters: the digit and length checks keep std::stoul from throwing on an empty or
    // huge port. "host:" is refused, not read as having no port.
    if (!all_digits(port) || port.size() > 5 || std::stoul(std::string(port)) > 65535)
      throw std::invalid_argument("invalid url `" + std::string(text) + "`");
    u.port = static_cast<std::uint16_t>(std::stoul(std::string(port)));
  }
  if (host.empty()) throw std::invalid_argument("invalid url `" + std::string(text) + "`");
  for (char c : host) u.host += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return u;
}

std::string ParsedUrl::to_string() const {
  return scheme + "://" + host + (port ? ":" + std::to_string(*port) : "") + path;
}

}  // namespace purrbox::shell
