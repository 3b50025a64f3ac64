// A headless shell with the resources, image and menu plugins, and a popup stand-in that picks an
// item the test names.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/tests/fixture/test_app.h"
#include "shell/core/shell.h"
#include "shell/headless/headless_backend.h"
#include "shell/plugins/image/image_plugin.h"
#include "shell/plugins/menu/menu_plugin.h"
#include "shell/plugins/resources/resources_plugin.h"

namespace purrbox::shell::testing {

struct Answer {
  bool ok = false;
  Json value;
  std::string error;
};

// Chooses `pick` (an item id, or none) in every popup, the way GTK does: the choice is delivered,
// then the popup answers.
class PickingPopups final : public MenuPopups {
 public:
  explicit PickingPopups(AppHandle& app) : app_(app) {}
  std::optional<std::string> pick;
  std::vector<std::string> shownOver;
  void popup(std::shared_ptr<menu::Node> root, Window& window, std::optional<Position>,
             std::function<void(Status)> done) override {
    shownOver.push_back(window.label());
    if (pick)
      if (auto node = root->find(*pick)) menu::deliver_choice(*node, app_);
    done(Status());
  }

 private:
  AppHandle& app_;
};

class MenuShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::unique_ptr<Plugin>> builtins;
    builtins.push_back(std::make_unique<ResourcesPlugin>());
    builtins.push_back(std::make_unique<ImagePlugin>());
    builtins.push_back(std::make_unique<MenuPlugin>());
    for (auto& p : extra_plugins()) builtins.push_back(std::move(p));
    auto backend = std::make_unique<HeadlessBackend>();
    backend->desktopParts.refusedAccelerators = {"Ctrl+Nope"};  // as a desktop that knows no such key
    backend_ = backend.get();
    shell_ = ShellBuilder().builtins(std::move(builtins)).build(testing::test_app_context(), std::move(backend));
    auto popups = std::make_unique<PickingPopups>(*shell_);
    popups_ = popups.get();
    dynamic_cast<MenuPlugin*>(shell_->find_plugin("menu"))->set_popups(std::move(popups));
    shell_->run();
  }
  virtual std::vector<std::unique_ptr<Plugin>> extra_plugins() { return {}; }

  Answer call(const std::string& cmd, const Json& args, const std::string& label = "main") {
    Answer a;
    shell_->page_message(label, true, Json{{"cmd", "plugin:" + cmd}, {"args", args}}.dump(),
                         Reply([&a](bool ok, std::string t) {
                           a.ok = ok;
                           if (ok) a.value = Json::parse(t);
                           else a.error = t;
                         }));
    return a;
  }
  // Makes an item and gives back its [rid, kind] pair; fails the test when refused.
  Json item(const std::string& kind, const Json& options, int handler = 0, const std::string& label = "main") {
    Json args{{"kind", kind}, {"options", options}};
    if (handler) args["handler"] = handler;
    Answer a = call("menu|new", args, label);
    EXPECT_TRUE(a.ok) << a.error;
    return Json::array({a.value[0], kind});
  }
  // Channel payloads delivered to `label`, as [callback, payload] pairs.
  std::vector<std::pair<int, Json>> delivered(const std::string& label = "main") {
    std::vector<std::pair<int, Json>> out;
    for (const auto& d : backend_->delivered[label]) {
      Json j = Json::parse(d);
      out.emplace_back(j["cb"].get<int>(), j["payload"]);
    }
    return out;
  }

  HeadlessBackend* backend_ = nullptr;
  PickingPopups* popups_ = nullptr;
  std::unique_ptr<Shell> shell_;
};

// The tray menu the pet pages build: 10 top-level entries, two submenus of check items.
// Handlers are numbered from `firstHandler` in creation order.
inline Json build_pet_menu(MenuShellTest& t, std::function<Json(const std::string&, const Json&, int)> item,
                           int firstHandler, int scale = 100, int opacity = 100, bool visible = true,
                           bool passThrough = false) {
  int h = firstHandler;
  Json items = Json::array();
  items.push_back(item("MenuItem", {{"id", "preferences"}, {"text", "偏好设置…"}}, h++));
  items.push_back(item("MenuItem", {{"id", "toggle-visible"}, {"text", visible ? "隐藏猫咪" : "显示猫咪"}}, h++));
  items.push_back(item("Predefined", {{"item", "Separator"}}, h++));
  items.push_back(item("Check", {{"id", "pass-through"}, {"text", "鼠标穿透"}, {"checked", passThrough}}, h++));
  items.push_back(item("Check", {{"id", "always-on-top"}, {"text", "始终置顶"}, {"checked", false}}, h++));
  for (auto [title, prefix, choices, value] :
       {std::tuple{"窗口大小", "scale-", std::vector<int>{50, 75, 100, 125, 150}, scale},
        std::tuple{"不透明度", "opacity-", std::vector<int>{25, 50, 75, 100}, opacity}}) {
    Json sub = Json::array();
    for (int c : choices)
      sub.push_back(item("Check", {{"id", prefix + std::to_string(c)}, {"text", std::to_string(c) + "%"}, {"checked", c == value}}, h++));
    items.push_back(item("Submenu", {{"text", title}, {"items", sub}}, h++));
  }
  items.push_back(item("Predefined", {{"item", "Separator"}}, h++));
  items.push_back(item("MenuItem", {{"id", "feedback"}, {"text", "意见反馈（测试版）…"}}, h++));
  items.push_back(item("MenuItem", {{"id", "quit"}, {"text", "退出 PurrBox"}}, h++));
  (void)t;
  return item("Menu", {{"items", items}}, h++);
}

}  // namespace purrbox::shell::testing
