// Menus as the pages build them: a tree of nodes, each one a page resource. The tree is the truth;
// native menus (tray, popups) are drawn from it and redrawn when it changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/app.h"

namespace purrbox::shell::menu {

enum class Kind { Menu, Submenu, MenuItem, Check, Predefined };

std::optional<Kind> parse_kind(std::string_view name);
const char* kind_name(Kind kind);

enum class Predefined {
  Separator, Copy, Cut, Paste, SelectAll, Undo, Redo, Minimize, Maximize, Fullscreen, Hide, HideOthers,
  ShowAll, CloseWindow, Quit, About
};

// "Separator", ..., or {"About": null|{...}}; nullopt for anything else.
std::optional<Predefined> parse_predefined(const Json& value);
// The text a predefined item shows when the page gives none.
std::string predefined_text(Predefined item, const Json& about, const std::string& appName);

class Node final : public Resource, public std::enable_shared_from_this<Node> {
 public:
  Kind kind = Kind::MenuItem;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<std::string> accelerator;
  std::shared_ptr<Resource> icon;  // an image resource, or none
  Predefined predefined = Predefined::Separator;
  Json about;  // About's details (name, version, ...), or null
  std::vector<std::shared_ptr<Node>> items;  // Menu and Submenu only
  std::optional<Channel> handler;            // where a choice of this item goes

  // The node's place in its creator's resource table, reused when an answer names it again.
  std::string ownerLabel;
  std::uint64_t ownerPage = 0;
  ResourceId rid = 0;

  bool is_container() const { return kind == Kind::Menu || kind == Kind::Submenu; }
  // Depth-first search below this node (not the node itself).
  std::shared_ptr<Node> find(std::string_view id) const;
  // True when `other` is this node or lies anywhere below it.
  bool reaches(const Node* other) const;
  // Tells the observers that this node (its fields or its item list) changed.
  void changed();
};

// Observers of every change to any node (native menus redraw through this). Main thread only.
using Observer = std::function<void(const Node&)>;
std::uint64_t add_observer(Observer observer);
void remove_observer(std::uint64_t token);

// The user chose `node`: a check item flips its mark first; the node's id goes to its handler.
// Disabled items, containers and predefined items deliver nothing (predefined ones act natively).
// Returns whether something was delivered.
bool deliver_choice(Node& node, AppHandle& app);

}  // namespace purrbox::shell::menu
