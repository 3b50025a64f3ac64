// The "store" plugin: the page commands over StoreCollection. Each page gets its own resource id
// for a store; the store itself is shared by every page that opens the same path, and lives until
// the shell ends, when every open store is saved once more.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "shell/core/plugin.h"
#include "store.h"

namespace purrbox::store {

class StorePlugin : public shell::CommandPlugin {
 public:
  // Both are for tests: by default timers run on the shell's main loop and the files live in the
  // app config folder.
  explicit StorePlugin(std::unique_ptr<Scheduler> scheduler = nullptr,
                       std::optional<std::filesystem::path> base = std::nullopt);
  ~StorePlugin() override;

  void init(const shell::Json& settings, shell::AppHandle& app) override;
  void on_exit() override;

  StoreCollection& stores() { return *stores_; }

 private:
  std::shared_ptr<Store> store_of(const shell::Invocation& inv) const;
  shell::ResourceId handle_for(const shell::Invocation& inv, const std::shared_ptr<Store>& store);

  std::unique_ptr<Scheduler> scheduler_;
  std::optional<std::filesystem::path> base_;
  std::unique_ptr<StoreCollection> stores_;
  // The rid each page was given for a store, so loading twice gives one rid.
  std::map<std::pair<std::string, const Store*>, shell::ResourceId> handles_;
};

}  // namespace purrbox::store
