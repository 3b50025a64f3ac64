// plugin:image: new, from_bytes, from_path, rgba, size. Images are resources of the calling page.
#pragma once

#include <memory>

#include "shell/core/plugin.h"

namespace purrbox::shell {

class ImagePlugin final : public CommandPlugin {
 public:
  // Files read at the same time by from_path; more is refused rather than queued.
  static constexpr int kMaxReadsAtOnce = 4;

  ImagePlugin();
  ~ImagePlugin() override;
  void init(const Json& settings, AppHandle& app) override;

 private:
  // Shared with the reading threads, which may outlive the plugin.
  struct Readers;
  std::shared_ptr<Readers> readers_;
};

}  // namespace purrbox::shell
