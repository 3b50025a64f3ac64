/*
 * Turns a JSON value into the store file's text. write_layout starts with an empty string and
 * write_value appends to it, calling itself one level deeper for members and items; strings go
 * through write_string and doubles through format_number. The text is built in memory, so a value
 * that cannot be written throws before the caller has anything to save.
 */
#include "shell/plugins/store/json_layout.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace purrbox::shell::store {

namespace {

void write_string(std::string& out, const std::string& s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : s) {
    // Where char is signed, bytes from 0x80 up (non-ASCII UTF-8) would be negative and pass the
    // test for being below 0x20.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xf];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void indent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

void write_value(std::string& out, const nlohmann::json& v, int level) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    case T::null: out += "null"; break;
    case T::boolean: out += v.get<bool>() ? "true" : "false"; break;
    // Integers do not pass through double, so values above 2^53 keep all their digits.
    case T::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
    case T::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
    case T::number_float: out += format_number(v.get<double>()); break;
    case T::string: write_string(out, v.get_ref<const std::string&>()); break;
    case T::object: {
      if (v.empty()) {
        out += "{}";
        break;
      }
      // nlohmann's object map compares names with std::string's operator<, which is byte order.
      out += "{\n";
      bool first = true;
      for (const auto& [name, member] : v.items()) {
        if (!first) out += ",\n";
        first = false;
        indent(out, level + 1);
        write_string(out, name);
        out += ": ";
        write_value(out, member, level + 1);
      }
      out += '\n';
      indent(out, level);
      out += '}';
      break;
    }
    case T::array: {
      if (v.empty()) {
        out += "[]";
        break;
      }
      out += "[\n";
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ",\n";
        first = false;
        indent(out, level + 1);
        write_value(out, item, level + 1);
      }
      out += '\n';
      indent(out, level);
      out += ']';
      break;
    }
    case T::binary:
    case T::discarded: throw std::invalid_argument("value cannot be written as JSON");
  }
}

}  // namespace

std::string format_number(double v) {
  if (!std::isfinite(v)) throw std::invalid_argument("number is not finite");
  // Negative zero also compares equal to 0, so it is written without its sign.
  if (v == 0) return "0";
  // Shortest round-trip digits d.ddd and exponent e, then laid out as ECMAScript's Number to
  // text does, so a page reading the file back sees the number it stored.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  std::string out;
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const auto e_pos = sci.find('e');
  std::string digits;
  for (const char c : sci.substr(0, e_pos)) {
    if (c != '.') digits += c;
  }
  int exp = 0;
  std::string_view e_text = sci.substr(e_pos + 1);
  // from_chars accepts a leading minus but not a plus.
  if (e_text.front() == '+') e_text.remove_prefix(1);
  std::from_chars(e_text.data(), e_text.data() + e_text.size(), exp);
  const int k = static_cast<int>(digits.size());
  const int n = exp + 1;  // the value is 0.digits x 10^n
  if (k <= n && n <= 21) {
    // 100 has digits "1", k = 1 and n = 3, so two zeros follow.
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    // 1234.5 has digits "12345" and n = 4, so the point goes after the fourth digit.
    out += digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    // 0.00001 has digits "1" and n = -4, so four zeros stand between the point and the 1.
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    // 1.5e-7 has digits "15" and n = -6: first digit, point, the rest, then the exponent n - 1 =
    // -7.
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += n - 1 >= 0 ? '+' : '-';
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

std::string write_layout(const nlohmann::json& value) {
  std::string out;
  write_value(out, value, 0);
  return out;
}

}  // namespace purrbox::shell::store
