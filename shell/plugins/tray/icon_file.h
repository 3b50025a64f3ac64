// Tray icon files. The folder may be one other local users reach (a page may name any folder), so
// an icon file is only ever created new: whatever stands at its name, a planted link included, is
// never followed nor replaced, and a folder others may write in is not used at all.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/core/types.h"

namespace purrbox::shell::tray_files {

// Why a folder, as stat() gave it, is not fit for the icon files of `user`; empty when it is.
std::string folder_refusal(const struct stat& st, uid_t user);

// A page-given folder: refused when it exists and is not fit; a missing one is made private when
// the first icon goes there.
Status check_icon_folder(const std::string& dir);

// Writes `png` to a new file `dir`/<prefix><n>.png, n counting up from ++serial past names that
// are taken. Gives the file's path.
Result<std::string> create_icon_file(const std::string& dir, const std::string& prefix, std::uint64_t& serial,
                                     std::string_view png);

}  // namespace purrbox::shell::tray_files
