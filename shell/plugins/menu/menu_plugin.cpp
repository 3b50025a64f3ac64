/*
 * Answers the page's menu commands by looking up nodes in the calling page's resource table,
 * editing them, and reporting the change. A request passes through the lookup helpers first, which
 * throw CommandError before anything is modified; then the node is written and changed() is called
 * so that drawn menus can follow. Nodes go back to the page as rids through node_triple, which
 * reuses the node's recorded place in the table when that still holds. Popups take a separate
 * path: they are handed to the popup backend, and the reply is sent when its callback runs.
 */
#include "shell/plugins/menu/menu_plugin.h"

#include <algorithm>

#include "shell/core/context.h"
#include "shell/plugins/image/image.h"
#include "shell/core/desktop.h"

namespace purrbox::shell {

using menu::Kind;
using menu::Node;

namespace {

[[noreturn]] void not_found(const Json& rid) { throw CommandError("resource not found: " + rid.dump()); }

// An optional field of an options object, type-checked like a command argument.
template <class T>
std::optional<T> option(const Json& options, const char* key, const std::string& cmd) {
  auto it = options.find(key);
  // Null counts as not given, so a page may send {"text": null} and get the default instead of a
  // type error.
  if (it == options.end() || it->is_null()) return std::nullopt;
  try {
    return it->template get<T>();
  } catch (const nlohmann::json::exception& e) {
    throw CommandError("invalid args `options." + std::string(key) + "` for command `" + cmd + "`: " + e.what());
  }
}

std::optional<std::string> checked_accelerator(AppHandle& app, const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  // Throws before the caller assigns anything, so a refused accelerator leaves a node's earlier
  // one in place.
  if (!app.desktop().accelerator_valid(*text)) throw CommandError("invalid accelerator \"" + *text + "\"");
  return text;
}

std::shared_ptr<Node> item(AppHandle& app, const Invocation& inv) {
  auto rid = arg<ResourceId>(inv, "rid");
  auto kind = arg<std::string>(inv, "kind");
  auto node = app.resources(inv.label).get<Node>(rid);
  // The page must name the node's own kind along with its rid. A wrong kind gets the same answer
  // as a missing rid: asking for a MenuItem as "Check" reports "resource not found".
  if (!node || kind != menu::kind_name(node->kind)) not_found(rid);
  return node;
}

std::shared_ptr<Node> container(AppHandle& app, const Invocation& inv) {
  auto node = item(app, inv);
  // args["rid"] can be indexed directly here because item() has already read it and would have
  // thrown if it were missing.
  if (!node->is_container()) not_found(inv.args["rid"]);
  return node;
}

// The commands that take a menu by rid alone.
std::shared_ptr<Node> menu_by_rid(AppHandle& app, const Invocation& inv) {
  auto rid = arg<ResourceId>(inv, "rid");
  auto node = app.resources(inv.label).get<Node>(rid);
  // These commands send no kind to compare, so the node itself must be a Menu; a Submenu is
  // refused too.
  if (!node || node->kind != Kind::Menu) not_found(rid);
  return node;
}

std::shared_ptr<Node> check_item(AppHandle& app, const Invocation& inv) {
  auto node = item(app, inv);
  if (node->kind != Kind::Check) not_found(inv.args["rid"]);
  return node;
}

std::vector<std::shared_ptr<Node>> pairs(AppHandle& app, const std::string& label, const Json& list) {
  if (!list.is_array()) throw CommandError("invalid args: menu items must be [rid, kind] pairs");
  std::vector<std::shared_ptr<Node>> out;
  // The list is resolved completely before it is returned. One bad pair throws, so a caller never
  // gets half of the items.
  for (const Json& p : list) out.push_back(menu::node_from_pair(app, label, p));
  return out;
}

// Items that may go into `into`: none may hold `into` itself, or the menu would contain itself.
void check_no_cycle(const Node& into, const std::vector<std::shared_ptr<Node>>& items) {
  // Without this test the recursive walks in find() and reaches() would not end on such a menu,
  // and the shared_ptr links would keep the ring alive for good. Appending outer to inner, when
  // outer already holds inner, is refused because outer reaches inner.
  for (const auto& i : items)
    if (i->reaches(&into)) throw CommandError("a menu cannot contain itself");
}

}  // namespace

namespace menu {

std::shared_ptr<Node> node_from_pair(AppHandle& app, const std::string& label, const Json& pair) {
  if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_unsigned() || !pair[1].is_string())
    throw CommandError("invalid args: menu items must be [rid, kind] pairs");
  auto rid = pair[0].get<std::uint64_t>();
  // Checked before the cast, since a larger number would wrap and could name some other resource.
  if (rid > std::numeric_limits<ResourceId>::max()) not_found(pair[0]);
  auto node = app.resources(label).get<Node>(static_cast<ResourceId>(rid));
  if (!node || pair[1].get<std::string>() != kind_name(node->kind)) not_found(pair[0]);
  return node;
}

Json node_triple(AppHandle& app, const Invocation& inv, const std::shared_ptr<Node>& node) {
  ResourceTable& table = app.resources(inv.label);
  // The label and page number show that the recorded place belongs to this very page, and the
  // table lookup shows that the rid still leads to this node. If one of the three fails, for
  // instance after the page closed the rid, the node is added again and its new place replaces the
  // old record.
  bool known = node->ownerLabel == inv.label && node->ownerPage == inv.page && table.get_any(node->rid) == node;
  if (!known) {
    node->rid = table.add(node);
    node->ownerLabel = inv.label;
    node->ownerPage = inv.page;
  }
  return Json::array({node->rid, kind_name(node->kind), node->id});
}

}  // namespace menu

std::shared_ptr<Node> MenuPlugin::make(const Invocation& inv) {
  auto kindName = arg<std::string>(inv, "kind");
  auto kind = menu::parse_kind(kindName);
  if (!kind) throw CommandError("invalid args: unknown item kind " + kindName);
  Json options = arg_or<Json>(inv, "options", Json::object());
  if (!options.is_object()) throw CommandError("invalid args `options` for command `new`: expected an object");
  auto node = std::make_shared<Node>();
  node->kind = *kind;
  // value_or evaluates its argument even when an id was given, so the serial moves on with each
  // node made. If the first node has id "a" and the second has none, the second becomes "item-2".
  node->id = option<std::string>(options, "id", inv.command).value_or("item-" + std::to_string(++serial_));
  node->text = option<std::string>(options, "text", inv.command).value_or("");
  node->enabled = option<bool>(options, "enabled", inv.command).value_or(true);
  if (*kind == Kind::Check) node->checked = option<bool>(options, "checked", inv.command).value_or(false);
  if (*kind == Kind::MenuItem || *kind == Kind::Check)
    node->accelerator = checked_accelerator(app(), option<std::string>(options, "accelerator", inv.command));
  if (*kind == Kind::Predefined) {
    auto which = options.find("item");
    if (which == options.end()) throw CommandError("invalid args: a predefined item needs `item`");
    auto p = menu::parse_predefined(*which);
    if (!p) throw CommandError("invalid args: unknown predefined item " + which->dump());
    node->predefined = *p;
    if (*p == menu::Predefined::About) node->about = which->is_object() ? (*which)["About"] : Json();
    // A text from the page wins, even an empty one; a missing or null text takes the standard
    // label.
    if (!options.contains("text") || options["text"].is_null())
      node->text = menu::predefined_text(*p, node->about, app().context().identity.name);
  }
  // No cycle test is needed: the node was created just above, so no existing item can hold it yet.
  if (node->is_container() && options.contains("items")) node->items = pairs(app(), inv.label, options["items"]);
  // The channel is tied to the creating page, whichever page later shows the menu or asks for the
  // node.
  if (auto h = inv.args.find("handler"); h != inv.args.end() && !h->is_null())
    node->handler = Channel{inv.label, inv.page, arg<std::uint64_t>(inv, "handler")};
  return node;
}

MenuPlugin::MenuPlugin() : CommandPlugin("menu") {
  command("new", [this](const Invocation& inv) -> Json {
    auto node = make(inv);
    // The page sent the kind itself, so the answer is [rid, id] without it.
    return Json::array({menu::node_triple(app(), inv, node)[0], node->id});
  });
  command("create_default", [this](const Invocation& inv) -> Json {
    auto node = std::make_shared<Node>();
    node->kind = Kind::Menu;
    node->id = "item-" + std::to_string(++serial_);
    return Json::array({menu::node_triple(app(), inv, node)[0], node->id});
  });

  // Shared by append, prepend and insert; a negative `at` means the end. Items are resolved and
  // checked for cycles before the insertion, so a refusal leaves the list as it was. The same node
  // may be inserted more than once. The commands capture this lambda by copy because it is local
  // to the constructor.
  auto add = [this](const Invocation& inv, std::ptrdiff_t at) {
    auto into = container(app(), inv);
    auto list = pairs(app(), inv.label, arg<Json>(inv, "items"));
    check_no_cycle(*into, list);
    std::ptrdiff_t pos = at < 0 ? static_cast<std::ptrdiff_t>(into->items.size()) : at;
    into->items.insert(into->items.begin() + pos, list.begin(), list.end());
    into->changed();
  };
  command("append", [add](const Invocation& inv) -> Json {
    add(inv, -1);
    return nullptr;
  });
  command("prepend", [add](const Invocation& inv) -> Json {
    add(inv, 0);
    return nullptr;
  });
  command("insert", [this, add](const Invocation& inv) -> Json {
    auto into = container(app(), inv);
    auto at = arg<std::int64_t>(inv, "position");
    // A position equal to the size is valid and appends: a menu of 10 entries takes 0 to 10. The
    // range must be checked here because `add` uses the value directly as an iterator offset.
    if (at < 0 || at > static_cast<std::int64_t>(into->items.size()))
      throw CommandError("position " + std::to_string(at) + " is out of range");
    add(inv, static_cast<std::ptrdiff_t>(at));
    return nullptr;
  });
  command("remove", [this](const Invocation& inv) -> Json {
    auto from = container(app(), inv);
    auto gone = menu::node_from_pair(app(), inv.label, arg<Json>(inv, "item"));
    // Finds the node by identity and erases just its first place in the list. An item that is not
    // in this menu is no error; the answer is null either way, but no change is reported.
    auto it = std::find(from->items.begin(), from->items.end(), gone);
    if (it != from->items.end()) {
      from->items.erase(it);
      from->changed();
    }
    return nullptr;
  });
  command("remove_at", [this](const Invocation& inv) -> Json {
    auto from = container(app(), inv);
    auto at = arg<std::int64_t>(inv, "position");
    if (at < 0 || at >= static_cast<std::int64_t>(from->items.size())) return nullptr;
    // This copy keeps the node alive after the erase, when the list may have held the last
    // reference, so node_triple can still describe it.
    auto gone = from->items[static_cast<std::size_t>(at)];
    from->items.erase(from->items.begin() + at);
    from->changed();
    return menu::node_triple(app(), inv, gone);
  });
  command("items", [this](const Invocation& inv) -> Json {
    Json out = Json::array();
    for (const auto& i : container(app(), inv)->items) out.push_back(menu::node_triple(app(), inv, i));
    return out;
  });
  command("get", [this](const Invocation& inv) -> Json {
    auto found = container(app(), inv)->find(arg<std::string>(inv, "id"));
    return found ? menu::node_triple(app(), inv, found) : Json();
  });

  async_command("popup", [this](Invocation inv) {
    auto menu = container(app(), inv);
    std::string label = arg_or<std::string>(inv, "window", inv.label);
    Window* window = app().window(label);
    if (!window) throw CommandError("window not found: " + label);
    std::optional<Position> at;
    if (auto a = inv.args.find("at"); a != inv.args.end() && !a->is_null()) at = parse_position(*a);
    if (!popups_) throw CommandError("menus cannot be shown: no display");
    // The reply is copied into the callback because the backend may call it after this function
    // has returned, when `inv` is gone.
    Reply reply = inv.reply;
    popups_->popup(menu, *window, at, [reply](Status s) {
      if (s) reply.resolve(nullptr);
      else reply.reject(s.error());
    });
  });

  command("text", [this](const Invocation& inv) -> Json { return item(app(), inv)->text; });
  command("set_text", [this](const Invocation& inv) -> Json {
    auto node = item(app(), inv);
    node->text = arg<std::string>(inv, "text");
    node->changed();
    return nullptr;
  });
  command("is_enabled", [this](const Invocation& inv) -> Json { return item(app(), inv)->enabled; });
  command("set_enabled", [this](const Invocation& inv) -> Json {
    auto node = item(app(), inv);
    node->enabled = arg<bool>(inv, "enabled");
    node->changed();
    return nullptr;
  });
  command("is_checked", [this](const Invocation& inv) -> Json { return check_item(app(), inv)->checked; });
  command("set_checked", [this](const Invocation& inv) -> Json {
    auto node = check_item(app(), inv);
    node->checked = arg<bool>(inv, "checked");
    node->changed();
    return nullptr;
  });
  command("set_accelerator", [this](const Invocation& inv) -> Json {
    auto node = item(app(), inv);
    if (node->kind != Kind::MenuItem && node->kind != Kind::Check)
      throw CommandError(std::string(menu::kind_name(node->kind)) + " items have no accelerator");
    std::optional<std::string> text;
    // A null or missing accelerator clears the current one.
    if (auto a = inv.args.find("accelerator"); a != inv.args.end() && !a->is_null()) text = arg<std::string>(inv, "accelerator");
    node->accelerator = checked_accelerator(app(), text);
    node->changed();
    return nullptr;
  });
  command("set_icon", [this](const Invocation& inv) -> Json {
    auto node = item(app(), inv);
    auto icon = image_arg(app(), inv, "icon");
    node->icon = icon;
    node->changed();
    return nullptr;
  });

  // Menu bars and the macOS application menus do not exist here: say so instead of pretending.
  for (const char* name : {"set_as_app_menu", "set_as_window_menu"}) {
    command(name, [this](const Invocation& inv) -> Json {
      // The lookup comes first, so a bad rid is reported as such before the command is declared
      // unavailable.
      menu_by_rid(app(), inv);
      throw CommandError("menu bars are not available on this desktop");
    });
  }
  for (const char* name : {"set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"}) {
    command(name, [this](const Invocation& inv) -> Json {
      menu_by_rid(app(), inv);
      throw CommandError("`" + inv.command + "` is only available on macOS");
    });
  }
}

void MenuPlugin::init(const Json& settings, AppHandle& app) {
  CommandPlugin::init(settings, app);
  // Popups given earlier through set_popups are kept. If the desktop supplies none, the pointer
  // stays null and the popup command refuses.
  if (!popups_) popups_ = app.desktop().menu_popups(app);
}

}  // namespace purrbox::shell
