// Tray icon files. The folder may be one other local users reach (a page may name any folder), so
// an icon file is only ever created new: whatever stands at its name, a planted link included, is
// never followed nor replaced, and a folder others may write in is not used at all. A folder a
// page names must be there already: the shell makes only its own default folder.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/core/types.h"

namespace purrbox::shell::tray {

// Every icon file this shell writes starts so, and nothing else in a folder is ever touched.
inline constexpr std::string_view kIconFilePrefix = "purrbox-tray-icon-";

// Why a folder, as stat() gave it, is not fit for the icon files of `user`; empty when it is.
std::string folder_refusal(const struct stat& st, uid_t user);

// A page-given folder: refused unless it exists and is fit.
Status check_icon_folder(const std::string& dir);

// The shell's own icon folder: $XDG_RUNTIME_DIR/purrbox, else <tmp>/purrbox-<uid> when that is
// our own directory (not a link someone planted), else a fresh one.
std::string default_icon_dir();

// Makes the default icon folder private (0700) where it is missing; one that exists keeps its
// mode. Never for a page-given folder.
void prepare_icon_dir(const std::string& dir);

// Icon files of shells that ended without their exit handling (killed) are left behind: their
// names carry the pid that wrote them, so the first icon written in a folder sweeps those.
// Only our own names: <prefix><id>-<pid>-<n>.png, regular files of this user.
void sweep_stale_icons(const std::string& dir);

// Writes `png` to a new file `dir`/<prefix><n>.png, n counting up from ++serial past names that
// are taken. Gives the file's path.
Result<std::string> create_icon_file(const std::string& dir, const std::string& prefix, std::uint64_t& serial,
                                     std::string_view png);

}  // namespace purrbox::shell::tray
