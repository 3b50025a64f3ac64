// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <filesystem>
#include <string_view>

namespace purrbox::path {

// Creates the parent folders, writes data to a temporary file beside target, flushes it to disk,
// renames it over target and flushes the folder. Throws PathError; target is then untouched.
void write_file_atomically(const std::filesystem::path& target, std::string_view data);

}  // namespace purrbox::path
