/*
 * Turns page-sent names into menu enum values and back, searches the node tree, and carries a
 * user's choice to the page. A choice enters through deliver_choice, which may flip a check mark,
 * tells the observers through Node::changed, and then sends the node's id to its handler. The
 * observers sit in one process-wide map shared by the nodes, not in the nodes themselves. Code
 * that writes a node's fields or item list directly has to call changed() afterwards, or the
 * observers hear nothing of it.
 */
#include "shell/plugins/menu/menu_model.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <utility>

namespace purrbox::shell::menu {
namespace {

struct KindName {
  Kind kind;
  const char* name;
};
constexpr std::array<KindName, 5> kKinds{{{Kind::Menu, "Menu"},
                                          {Kind::Submenu, "Submenu"},
                                          {Kind::MenuItem, "MenuItem"},
                                          {Kind::Check, "Check"},
                                          {Kind::Predefined, "Predefined"}}};

struct PredefinedName {
  Predefined item;
  const char* name;
  const char* text;
};
// About has no row here because its label depends on the page's details or the app name.
// parse_predefined and predefined_text deal with it before they search this table.
constexpr std::array<PredefinedName, 15> kPredefined{{{Predefined::Separator, "Separator", ""},
                                                      {Predefined::Copy, "Copy", "Copy"},
                                                      {Predefined::Cut, "Cut", "Cut"},
                                                      {Predefined::Paste, "Paste", "Paste"},
                                                      {Predefined::SelectAll, "SelectAll", "Select All"},
                                                      {Predefined::Undo, "Undo", "Undo"},
                                                      {Predefined::Redo, "Redo", "Redo"},
                                                      {Predefined::Minimize, "Minimize", "Minimize"},
                                                      {Predefined::Maximize, "Maximize", "Maximize"},
                                                      {Predefined::Fullscreen, "Fullscreen", "Toggle Full Screen"},
                                                      {Predefined::Hide, "Hide", "Hide"},
                                                      {Predefined::HideOthers, "HideOthers", "Hide Others"},
                                                      {Predefined::ShowAll, "ShowAll", "Show All"},
                                                      {Predefined::CloseWindow, "CloseWindow", "Close Window"},
                                                      {Predefined::Quit, "Quit", "Quit"}}};

std::map<std::uint64_t, Observer>& observers() {
  static std::map<std::uint64_t, Observer> list;
  return list;
}

}  // namespace

std::optional<Kind> parse_kind(std::string_view name) {
  for (const auto& k : kKinds)
    if (name == k.name) return k.kind;
  return std::nullopt;
}

const char* kind_name(Kind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k.name;
  return "MenuItem";
}

std::optional<Predefined> parse_predefined(const Json& value) {
  if (value.is_string()) {
    const std::string name = value.get<std::string>();
    if (name == "About") return Predefined::About;
    for (const auto& p : kPredefined)
      if (name == p.name) return p.item;
    return std::nullopt;
  }
  // The order matters: contains() must come before value["About"], because a const Json object may
  // not be indexed with a missing key. {"About": null} is accepted, while {"About": 5} or an
  // object with a second key is not.
  if (value.is_object() && value.size() == 1 && value.contains("About") &&
      (value["About"].is_null() || value["About"].is_object()))
    return Predefined::About;
  return std::nullopt;
}

std::string predefined_text(Predefined item, const Json& about, const std::string& appName) {
  if (item == Predefined::About) {
    std::string name = appName;
    // A missing or non-string name falls back to the app name; {"name": "Cat"} gives "About Cat".
    if (about.is_object() && about.contains("name") && about["name"].is_string()) name = about["name"].get<std::string>();
    return "About " + name;
  }
  for (const auto& p : kPredefined)
    if (p.item == item) return p.text;
  return "";
}

std::shared_ptr<Node> Node::find(std::string_view wanted) const {
  for (const auto& item : items) {
    // An item is tested before its own children, so when ids repeat, the first one in display
    // order wins.
    if (item->id == wanted) return item;
    if (auto inner = item->find(wanted)) return inner;
  }
  return nullptr;
}

bool Node::reaches(const Node* other) const {
  // Compares addresses, not ids, and counts the node itself, so putting a menu straight into
  // itself is caught as well.
  if (other == this) return true;
  return std::any_of(items.begin(), items.end(), [other](const auto& i) { return i->reaches(other); });
}

void Node::changed() {
  // Copy first: an observer may add or remove observers.
  auto list = observers();
  for (auto& [token, fn] : list) fn(*this);
}

std::uint64_t add_observer(Observer observer) {
  static std::uint64_t next = 1;
  // Tokens count up from 1 and are not reused, so an old token cannot remove a later observer.
  std::uint64_t token = next++;
  observers().emplace(token, std::move(observer));
  return token;
}

void remove_observer(std::uint64_t token) { observers().erase(token); }

bool deliver_choice(Node& node, AppHandle& app) {
  if (!node.enabled || (node.kind != Kind::MenuItem && node.kind != Kind::Check)) return false;
  if (node.kind == Kind::Check) {
    // The flip comes before the handler test: a check item without a handler still changes its
    // mark and notifies the observers, although the result is false.
    node.checked = !node.checked;
    node.changed();
  }
  if (!node.handler) return false;
  app.send(*node.handler, node.id);
  return true;
}

}  // namespace purrbox::shell::menu
