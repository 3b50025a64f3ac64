// Whole-file writes that never leave a half-written file behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace purrbox::shell::path {

// Creates the parent folders, writes data to a temporary file beside target, flushes it to disk,
// renames it over target and flushes the folder. Throws PathError; target is then untouched.
void write_file_atomically(const std::filesystem::path& target, std::string_view data);

// Gives target the content data and keeps the file as its user made it, such that a crash at
// any moment leaves the whole old or the whole new content to a reader that calls
// finish_interrupted_rewrite first. Throws PathError.
// - No file yet (or no regular one): as write_file_atomically (a new file is mode 0600).
// - A file of one name: a temporary file given its permission bits (and, where this process
//   may, its owner and group) is renamed over it, as above.
// - A file of several names (hard links), or one whose last rewrite was cut short: a rename
//   would split the names, so the new content is first written whole and flushed to a journal
//   beside it (".<name>.saving", put in place by a rename, so that one that is there is whole),
//   then written through into the file itself, which is flushed before the journal is deleted.
//   A crash during the write-through leaves a file of mixed content beside the whole new
//   content in the journal, which the next reader writes through again; a crash before it
//   leaves the old file as it was.
void rewrite_file(const std::filesystem::path& target, std::string_view data);

// The journal of a rewrite of target that a crash cut short: its content, whole, which is
// written through into target now and the journal deleted. `error` says why that failed, the
// journal then staying for the next rewrite. Nothing when there is no journal.
struct InterruptedRewrite {
  std::string content;
  std::string error;  // empty: target now holds content
};
std::optional<InterruptedRewrite> finish_interrupted_rewrite(const std::filesystem::path& target);

// Deletes the temporary files that writes of target left behind when the process was killed
// during one. Only for a target no other process writes at the same time.
void remove_stale_temporaries(const std::filesystem::path& target);

}  // namespace purrbox::shell::path
