/*
 * Answers page commands by finding a shared store and calling it. Pages name a store by path only
 * in load and get_store, which give back a resource id; the other commands send that id, and
 * store_of looks it up in the calling window's table. The commands reach stores_ when they run, so
 * init must come before the first of them. A StoreError reaches the page as a CommandError
 * wherever the call is wrapped in guarded.
 */
#include "shell/plugins/store/store_plugin.h"

#include "shell/plugins/path/base_dirs.h"
#include "shell/core/context.h"
#include "shell/plugins/store/main_loop_scheduler.h"

namespace purrbox::shell {

using store::MainLoopScheduler;
using store::Scheduler;
using store::Store;
using store::StoreCollection;
using store::StoreError;
using store::StoreOptions;

namespace {

// Closing a handle drops one reference; the collection holds its own, so the store stays open for
// other windows.
class StoreHandle : public Resource {
 public:
  explicit StoreHandle(std::shared_ptr<Store> s) : store(std::move(s)) {}
  std::shared_ptr<Store> store;
};

// The return type follows f, so this wraps calls that give a value and calls that give nothing.
// Exceptions other than StoreError pass through unchanged.
template <class F>
auto guarded(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const StoreError& e) {
    throw CommandError(e.what());
  }
}

}  // namespace

StorePlugin::StorePlugin(store::LinkedNames linked, std::unique_ptr<Scheduler> scheduler,
                         std::optional<std::filesystem::path> base)
    : CommandPlugin("store"), linked_(std::move(linked)), scheduler_(std::move(scheduler)), base_(std::move(base)) {
  command("load", [this](const Invocation& inv) -> Json {
    const auto path = arg<std::string>(inv, "path");
    // Options are parsed before the path is opened, so bad options leave no store behind.
    const StoreOptions options = guarded([&] { return StoreOptions::from_json(arg_or<Json>(inv, "options", nullptr)); });
    auto store = guarded([&] { return stores_->load(path, options); });
    return handle_for(inv, store);
  });
  command("get_store", [this](const Invocation& inv) -> Json {
    auto store = guarded([&] { return stores_->find(arg<std::string>(inv, "path")); });
    // A null answer means the path is valid but not open; a refused path throws instead.
    if (!store) return nullptr;
    return handle_for(inv, store);
  });
  command("get", [this](const Invocation& inv) -> Json {
    auto [value, exists] = store_of(inv)->get(arg<std::string>(inv, "key"));
    // The flag lets a page tell a stored null, [null,true], from a missing key, [null,false].
    return Json::array({std::move(value), exists});
  });
  command("set", [this](const Invocation& inv) -> Json {
    auto store = store_of(inv);
    const auto key = arg<std::string>(inv, "key");
    guarded([&] { store->set(key, arg_or<Json>(inv, "value", nullptr)); });
    return nullptr;
  });
  command("has", [this](const Invocation& inv) -> Json { return store_of(inv)->has(arg<std::string>(inv, "key")); });
  command("delete", [this](const Invocation& inv) -> Json { return store_of(inv)->erase(arg<std::string>(inv, "key")); });
  command("clear", [this](const Invocation& inv) -> Json {
    store_of(inv)->clear();
    return nullptr;
  });
  command("reset", [this](const Invocation& inv) -> Json {
    store_of(inv)->reset();
    return nullptr;
  });
  command("keys", [this](const Invocation& inv) -> Json { return store_of(inv)->keys(); });
  command("values", [this](const Invocation& inv) -> Json { return store_of(inv)->values(); });
  command("entries", [this](const Invocation& inv) -> Json {
    Json out = Json::array();
    // entries() returns a copy that lives as long as the loop, so moving v out of it doesn't touch
    // the store.
    for (auto& [k, v] : store_of(inv)->entries()) out.push_back(Json::array({k, std::move(v)}));
    return out;
  });
  command("length", [this](const Invocation& inv) -> Json { return store_of(inv)->length(); });
  command("reload", [this](const Invocation& inv) -> Json {
    auto store = store_of(inv);
    guarded([&] { store->reload(); });
    return nullptr;
  });
  command("save", [this](const Invocation& inv) -> Json {
    auto store = store_of(inv);
    guarded([&] { store->save(); });
    return nullptr;
  });
}

StorePlugin::~StorePlugin() {
  // Stores cancel their timers on the way out, so they go before the scheduler.
  stores_.reset();
}

// The scheduler and folder must be settled before the collection is built, since it keeps a
// reference to the scheduler. Those given to the constructor are kept.
void StorePlugin::init(const Json& settings, AppHandle& app) {
  CommandPlugin::init(settings, app);
  if (!scheduler_) {
    // The lambda holds app by reference, so app must outlive the scheduler.
    scheduler_ = std::make_unique<MainLoopScheduler>([&app](std::function<void()> fn) { app.post(std::move(fn)); });
  }
  if (!base_) {
    base_ = path::BaseDirs::from_environment(app.context().config.identifier, "").app_config();
  }
  stores_ = std::make_unique<StoreCollection>(*base_, *scheduler_, linked_);
}

void StorePlugin::on_exit() {
  // stores_ is null until init has run.
  if (stores_) stores_->save_all();
}

std::shared_ptr<Store> StorePlugin::store_of(const Invocation& inv) const {
  const auto rid = arg<ResourceId>(inv, "rid");
  auto handle = app().resources(inv.label).get<StoreHandle>(rid);
  if (!handle) throw CommandError("store " + std::to_string(rid) + " is not open in this window");
  return handle->store;
}

// Gives the window's existing rid for this store, or adds a new handle. A remembered rid counts
// only if the table still has a handle under it for the same store, because a page load can empty
// the table while handles_ keeps the old entry; that entry is then overwritten.
ResourceId StorePlugin::handle_for(const Invocation& inv, const std::shared_ptr<Store>& store) {
  auto& table = app().resources(inv.label);
  const auto key = std::pair(inv.label, store.get());
  if (auto it = handles_.find(key); it != handles_.end()) {
    // Still valid unless the page closed it or loaded anew.
    if (auto h = table.get<StoreHandle>(it->second); h && h->store == store) return it->second;
  }
  const auto rid = table.add(std::make_shared<StoreHandle>(store));
  handles_[key] = rid;
  return rid;
}

}  // namespace purrbox::shell
