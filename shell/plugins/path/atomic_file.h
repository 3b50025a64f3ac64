// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <filesystem>
#include <string_view>

namespace purrbox::path {

// Creates the parent folders, writes data to a temporary file beside target, flushes it to disk,
// renames it over target and flushes the folder. Throws PathError; target is then untouched.
void write_file_atomically(const std::filesystem::path& target, std::string_view data);

// Deletes the temporary files that writes of target left behind when the process was killed
// during one. Only for a target no other process writes at the same time.
void remove_stale_temporaries(const std::filesystem::path& target);

}  // namespace purrbox::path
