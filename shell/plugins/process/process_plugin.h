// The "process" plugin: exit with a code, or start the program again. Both go through the shell's
// exit handling first (every plugin's on_exit: the store saves every open store there). The page
// gets no answer: its process is ending.
#pragma once

#include <vector>

#include "shell/core/plugin.h"

namespace purrbox::shell {

class ProcessPlugin : public CommandPlugin {
 public:
  ProcessPlugin();

 private:
  // Kept unanswered, so that the page is told nothing while the process ends.
  std::vector<Reply> ending_;
};

}  // namespace purrbox::shell
