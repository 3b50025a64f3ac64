// The store file's text form: two-space indent, members of every object in ascending byte order of
// their names, short escapes where JSON has them and \u00xx for other control characters, other
// characters (non-ASCII included) as they are, whole numbers without a fraction, other numbers in
// the shortest form that reads back to the same value, and no line feed after the last brace.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace purrbox::shell::store {

std::string write_layout(const nlohmann::json& value);

// A double as the shortest decimal text that reads back to it: digits alone for whole numbers
// below 1e21, an exponent only for very large or very small magnitudes ("1e+21", "1.5e-7").
std::string format_number(double v);

}  // namespace purrbox::shell::store
