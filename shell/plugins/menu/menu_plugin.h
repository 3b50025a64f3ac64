// plugin:menu: menus and their items as page resources, and popups at the pointer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/core/desktop.h"
#include "shell/core/plugin.h"
#include "shell/plugins/menu/menu_model.h"

namespace purrbox::shell {

class MenuPlugin final : public CommandPlugin {
 public:
  MenuPlugin();
  void init(const Json& settings, AppHandle& app) override;
  void set_popups(std::unique_ptr<MenuPopups> popups) { popups_ = std::move(popups); }

 private:
  std::shared_ptr<menu::Node> make(const Invocation& inv);
  std::unique_ptr<MenuPopups> popups_;
  std::uint64_t serial_ = 0;
};

namespace menu {

// The node that `pair` ([rid, kind]) names in the page of `label`; CommandError when it is not one.
std::shared_ptr<Node> node_from_pair(AppHandle& app, const std::string& label, const Json& pair);
// [rid, kind, id] for `node` in the caller's page, adding it to that page's table when needed.
Json node_triple(AppHandle& app, const Invocation& inv, const std::shared_ptr<Node>& node);

}  // namespace menu

}  // namespace purrbox::shell
