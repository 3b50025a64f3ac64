/*
 * Offers the path functions as commands that take their arguments from an Invocation and answer in
 * Json. Most pass straight to the text operations; resolve also reads the process's current folder
 * on each call. resolve_directory alone depends on dirs_, which must be filled by the constructor
 * or by init before that command runs.
 */
#include "shell/plugins/path/path_plugin.h"

#include <unistd.h>

#include "shell/core/context.h"
#include "shell/plugins/path/path_ops.h"

namespace purrbox::shell {

using namespace purrbox::shell::path;

namespace {

std::string current_folder() {
  std::vector<char> buf(4096);
  // ERANGE means the buffer is too small, so it doubles and the call is repeated; other errors end
  // the command.
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) throw CommandError("cannot read the current folder");
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

}  // namespace

PathPlugin::PathPlugin(std::optional<path::BaseDirs> dirs) : CommandPlugin("path"), dirs_(std::move(dirs)) {
  command("resolve_directory", [this](const Invocation& inv) -> Json {
    try {
      const Directory d = parse_directory(arg<std::string>(inv, "directory"));
      // Checked here because join skips empty parts: an empty base with "x" would give the
      // relative path "x" as if it were an answer.
      if (d == Directory::Resource && dirs_->resource.empty()) {
        throw CommandError("the program's folder is unknown: its path could not be read");
      }
      const auto sub = arg_or<std::string>(inv, "path", "");
      return dirs_->resolve_directory(d, sub.empty() ? std::nullopt : std::optional(sub));
    } catch (const PathError& e) {
      throw CommandError(e.what());
    }
  });
  command("resolve", [](const Invocation& inv) -> Json {
    return resolve(arg<std::vector<std::string>>(inv, "paths"), current_folder());
  });
  command("normalize", [](const Invocation& inv) -> Json { return normalize(arg<std::string>(inv, "path")); });
  command("join", [](const Invocation& inv) -> Json { return join(arg<std::vector<std::string>>(inv, "paths")); });
  command("dirname", [](const Invocation& inv) -> Json { return dirname(arg<std::string>(inv, "path")); });
  command("extname", [](const Invocation& inv) -> Json { return extname(arg<std::string>(inv, "path")); });
  command("basename", [](const Invocation& inv) -> Json {
    const auto ext = arg_or<std::string>(inv, "ext", "");
    return basename(arg<std::string>(inv, "path"), std::string_view(ext));
  });
  command("is_absolute", [](const Invocation& inv) -> Json { return is_absolute(arg<std::string>(inv, "path")); });
}

void PathPlugin::init(const Json& settings, AppHandle& app) {
  CommandPlugin::init(settings, app);
  // Folders given to the constructor win, and the environment is then not read.
  if (dirs_) return;
  // The path plugin is part of the shell itself; an unreadable executable path only leaves the
  // Resource folder unknown.
  std::string exe;
  // On failure exe stays empty, which the check after from_environment relies on. A missing home
  // folder isn't caught here and still makes init throw.
  try {
    exe = read_self_executable();
  } catch (const PathError&) {
  }
  dirs_ = BaseDirs::from_environment(app.context().config.identifier, exe);
  // dirname("") is ".", so without this the Resource folder would appear known and resolve to a
  // relative path.
  if (exe.empty()) dirs_->resource.clear();
}

}  // namespace purrbox::shell
