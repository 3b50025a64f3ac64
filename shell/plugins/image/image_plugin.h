// plugin:image: new, from_bytes, from_path, rgba, size. Images are resources of the calling page.
#pragma once

#include "shell/core/plugin.h"

namespace purrbox::shell {

class ImagePlugin final : public CommandPlugin {
 public:
  ImagePlugin();
};

}  // namespace purrbox::shell
