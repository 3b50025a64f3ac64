/*
 * Stands in for a desktop by keeping state in memory: setters change fields that getters read
 * back, and fail switches make chosen calls report an error. prepare() must come first, because
 * create_window(), run() and request_close() call through the host pointer it stores. Posted tasks
 * wait in a queue until drain() runs them, and the code given to quit() both stops the draining
 * and becomes the result of run().
 */
#include "shell/headless/headless_backend.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "shell/core/context.h"

namespace purrbox::shell {

HeadlessWindow::HeadlessWindow(const WindowDefinition& d, HeadlessBackend& backend)
    : label_(d.label), title_(d.title), backend_(backend) {
  // The definition's numbers are stored without scaling, which fits because scale is still 1.0 at
  // this point.
  size = {static_cast<std::uint32_t>(d.width), static_cast<std::uint32_t>(d.height)};
  minSize = {static_cast<std::uint32_t>(d.minWidth.value_or(0)), static_cast<std::uint32_t>(d.minHeight.value_or(0))};
  visible = d.visible;
  // A window created hidden never starts focused, even when the definition asks for focus.
  focused = d.visible && d.focus;
  decorated = d.decorations;
  resizable = d.resizable;
  maximizable = d.maximizable;
  minimizable = d.minimizable;
  closable = d.closable;
  alwaysOnTop = d.alwaysOnTop;
  skipTaskbar = d.skipTaskbar;
  // Needs both coordinates; with only one given, the position stays at 0,0.
  if (d.x && d.y) position = {static_cast<std::int32_t>(*d.x), static_cast<std::int32_t>(*d.y)};
}

Result<PhysicalSize> HeadlessWindow::outer_size() const {
  if (failSize) return Result<PhysicalSize>::failure("size unavailable");
  return size;
}
// There is no frame, so inner and outer values are equal and failSize affects both.
Result<PhysicalSize> HeadlessWindow::inner_size() const { return outer_size(); }
Result<PhysicalPosition> HeadlessWindow::outer_position() const { return position; }
Result<PhysicalPosition> HeadlessWindow::inner_position() const { return position; }
Result<double> HeadlessWindow::scale_factor() const {
  if (failScale) return Result<double>::failure("scale factor unavailable");
  return scale;
}
Result<std::optional<Monitor>> HeadlessWindow::current_monitor() const {
  if (failMonitor) return Result<std::optional<Monitor>>::failure("monitor unavailable");
  // An index past the end counts as being on no monitor, which is a success with an empty value,
  // unlike failMonitor. With one monitor, index 1 gives this result.
  if (!monitorIndex || *monitorIndex >= backend_.monitorList.size()) return std::optional<Monitor>();
  return std::optional<Monitor>(backend_.monitorList[*monitorIndex]);
}

Status HeadlessWindow::set_position(const Position& p) {
  if (failMove) return Status::failure("move refused");
  // Recorded after the refusal check and before conversion, so a refused move leaves no trace and
  // a logical position is kept as logical.
  moves.push_back(p);
  // Logical values are scaled and rounded to the nearest pixel: x 101 at scale 1.5 is 151.5 and
  // becomes 152.
  if (auto* l = std::get_if<LogicalPosition>(&p))
    position = {static_cast<std::int32_t>(std::lround(l->x * scale)), static_cast<std::int32_t>(std::lround(l->y * scale))};
  else
    position = std::get<PhysicalPosition>(p);
  return {};
}

Status HeadlessWindow::set_size(const Size& s) {
  if (auto* l = std::get_if<LogicalSize>(&s))
    size = {static_cast<std::uint32_t>(std::lround(l->width * scale)), static_cast<std::uint32_t>(std::lround(l->height * scale))};
  else
    size = std::get<PhysicalSize>(s);
  // The minimum is compared in physical pixels, after scaling. A logical width of 100 at scale 2
  // is 200, and a minimum of 300 raises it to 300.
  size.width = std::max(size.width, minSize.width);
  size.height = std::max(size.height, minSize.height);
  return {};
}

Status HeadlessWindow::set_title(const std::string& t) {
  title_ = t;
  return {};
}
Status HeadlessWindow::show() {
  visible = true;
  return {};
}
Status HeadlessWindow::hide() {
  if (failHide) return Status::failure("hide refused");
  visible = false;
  focused = false;
  return {};
}
Status HeadlessWindow::set_focus() {
  focused = true;
  return {};
}
Status HeadlessWindow::minimize() {
  minimized = true;
  return {};
}
Status HeadlessWindow::toggle_maximize() {
  maximized = !maximized;
  return {};
}
Status HeadlessWindow::set_always_on_top(bool on) {
  alwaysOnTop = on;
  return {};
}
Status HeadlessWindow::set_skip_taskbar(bool on) {
  skipTaskbar = on;
  return {};
}
Status HeadlessWindow::set_ignore_cursor_events(bool on) {
  ignoreCursor = on;
  return {};
}
Status HeadlessWindow::start_dragging() { return {}; }
Status HeadlessWindow::start_resize_dragging(ResizeDirection) { return {}; }

// The host sees the event before this returns and can prevent the close. Otherwise the window is
// only hidden: its record stays in the backend and find() still returns it.
Status HeadlessWindow::request_close() {
  WindowEvent e(WindowEventKind::CloseRequested);
  backend_.host()->window_event(*this, e);
  if (!e.close_prevented()) visible = false;
  return {};
}

// Calls done before returning, so the caller must be ready for its callback to run inside this
// call.
void HeadlessWindow::eval_main_world(const std::string& script, EvalDone done) {
  evaluated.push_back(script);
  done(Result<nlohmann::json>::failure("no page in the headless backend"));
}

HeadlessBackend::HeadlessBackend() {
  Monitor m;
  m.name = "headless";
  m.size = {1920, 1080};
  // The work area is 40 pixels lower than the monitor, so tests can tell the two sizes apart.
  m.workSize = {1920, 1040};
  monitorList.push_back(m);
}

// The backend owns the window. The pointer stays valid when more windows are added, since the list
// holds owning pointers and not the windows themselves.
HeadlessWindow* HeadlessBackend::find(const std::string& label) {
  for (auto& w : windows_)
    if (w->label() == label) return w.get();
  return nullptr;
}

void HeadlessBackend::prepare(const AppContext&, BackendHost& host) { host_ = &host; }

Window& HeadlessBackend::create_window(const WindowDefinition& d) {
  // Checked before anything is stored, so a failed creation leaves no window behind and sends no
  // page events.
  if (std::find(failCreate.begin(), failCreate.end(), d.label) != failCreate.end())
    throw std::runtime_error("no web view runtime");
  windows_.push_back(std::make_unique<HeadlessWindow>(d, *this));
  // The window is already in the list, so the host can find it by label while handling these
  // events.
  host_->page_loading(d.label);
  host_->page_loaded(d.label);
  return *windows_.back();
}

void HeadlessBackend::drain() {
  // exitCode is tested before each task, so tasks behind the one that quits stay in the queue.
  while (!queue_.empty() && !exitCode) {
    // The task leaves the queue before it runs, so a nested drain() cannot run it again. Tasks it
    // posts go to the back and run in this same loop.
    auto fn = std::move(queue_.front());
    queue_.pop_front();
    fn();
  }
}

int HeadlessBackend::run() {
  host_->loop_ready();
  drain();
  return exitCode.value_or(0);
}

void HeadlessBackend::quit(int code) {
  // The first code wins: quit(3) followed by quit(0) still ends with 3.
  if (!exitCode) exitCode = code;
}

void HeadlessBackend::post(std::function<void()> fn) { queue_.push_back(std::move(fn)); }

void HeadlessBackend::deliver_channel(const std::string& label, const std::string& detail) {
  delivered[label].push_back(detail);
}

std::optional<Monitor> HeadlessBackend::primary_monitor() {
  if (monitorList.empty()) return std::nullopt;
  return monitorList.front();
}

bool HeadlessDesktop::accelerator_valid(std::string_view accelerator) const {
  // Compares the exact text, so refusing one spelling of an accelerator does not refuse another
  // spelling of the same keys.
  return std::find(refusedAccelerators.begin(), refusedAccelerators.end(), accelerator) == refusedAccelerators.end();
}

}  // namespace purrbox::shell
