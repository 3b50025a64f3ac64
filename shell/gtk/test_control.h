// The test control channel: a Unix socket (path in PURRBOX_TEST_CONTROL) that end-to-end tests
// use to see and drive what WebDriver cannot. Off unless that variable is set; pages cannot reach
// it. One JSON request per line, one JSON answer per line:
//   {"op":"windows"}                    -> {"ok":true,"windows":[{label, title, xid, mapped, visible, x, y,
//                                           width, height, decorated, frameExtents:[l,r,t,b],
//                                           keepAbove, skipTaskbar, netWmState:[...]}]}
//   {"op":"close","label":l}            -> a close request (as the window manager sends)
//   {"op":"show"|"hide","label":l}
//   {"op":"set_size","label":l,"width":w,"height":h}    logical pixels, as the page would
//   {"op":"eval","label":l,"script":s}  -> {"ok":true,"value":...}; s is an async function body
//   {"op":"exit","code":n}              ends as a page's exit does (exit handling included)
//   {"op":"shape","label":l}            -> {"ok":true,"shape":{shaped, frames, updates, busyUs, rectangles}}
//                                           (a transparent window's shape without a compositor)
// Errors: {"ok":false,"error":"text"}. Plugins add ops with register_test_op() (the tray and
// menu ops are listed in shell/gtk/tray_test_ops.h, the engine's context menus in
// shell/gtk/download_policy.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/core/backend.h"

namespace purrbox::shell {

class TestControl {
 public:
  virtual ~TestControl() = default;
};

std::unique_ptr<TestControl> start_test_control(const std::string& path, Backend& backend);

// Ops that plugins add (the tray and menus): `handler` gets the request and answers through the
// callback, now or later. Registering an op again replaces it; main thread only.
using TestOpHandler = std::function<void(const nlohmann::json&, std::function<void(nlohmann::json)>)>;
void register_test_op(const std::string& op, TestOpHandler handler);
void unregister_test_op(const std::string& op);

// Answers one request; `answer` may be called later (eval). Exposed for extension.
void handle_test_request(Backend& backend, const nlohmann::json& request,
                         std::function<void(nlohmann::json)> answer);

}  // namespace purrbox::shell
