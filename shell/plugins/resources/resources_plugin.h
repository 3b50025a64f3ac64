// plugin:resources|close {rid}: frees one resource of the calling page.
#pragma once

#include "shell/core/plugin.h"

namespace purrbox::shell {

class ResourcesPlugin final : public CommandPlugin {
 public:
  ResourcesPlugin();
};

}  // namespace purrbox::shell
