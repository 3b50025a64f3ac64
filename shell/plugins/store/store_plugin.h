// The "store" plugin: the page commands over StoreCollection. Each page gets its own resource id
// for a store; the store itself is shared by every page that opens the same path, and lives until
// the shell ends, when every open store is saved once more.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "shell/core/plugin.h"
#include "shell/plugins/store/store.h"

namespace purrbox::shell {

class StorePlugin : public CommandPlugin {
 public:
  // linked: the files a user may have made links (store::LinkedNames). The other two are for
  // tests: by default timers run on the shell's main loop and the files live in the app config
  // folder.
  explicit StorePlugin(store::LinkedNames linked = {}, std::unique_ptr<store::Scheduler> scheduler = nullptr,
                       std::optional<std::filesystem::path> base = std::nullopt);
  ~StorePlugin() override;

  void init(const Json& settings, AppHandle& app) override;
  void on_exit() override;
  void on_display_lost() override { on_exit(); }

  store::StoreCollection& stores() { return *stores_; }

 private:
  std::shared_ptr<store::Store> store_of(const Invocation& inv) const;
  ResourceId handle_for(const Invocation& inv, const std::shared_ptr<store::Store>& store);

  store::LinkedNames linked_;
  std::unique_ptr<store::Scheduler> scheduler_;
  std::optional<std::filesystem::path> base_;
  std::unique_ptr<store::StoreCollection> stores_;
  // The rid each page was given for a store, so loading twice gives one rid.
  std::map<std::pair<std::string, const store::Store*>, ResourceId> handles_;
};

}  // namespace purrbox::shell
