#include "shell/core/app.h"

#include <algorithm>

namespace purrbox::shell {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
  ResourceId rid = next_++;
  items_.emplace_back(rid, std::move(resource));
  return rid;
}

std::shared_ptr<Resource> ResourceTable::get_any(ResourceId rid) const {
  for (const auto& [id, r] : items_)
    if (id == rid) return r;
  return nullptr;
}

bool ResourceTable::close(ResourceId rid) {
  auto it = std::find_if(items_.begin(), items_.end(), [rid](const auto& p) { return p.first == rid; });
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

void ResourceTable::clear() {
  // Release after the table is empty, so a destructor that looks at the table sees it consistent.
  auto old = std::move(items_);
  items_.clear();
  old.clear();
}

}  // namespace purrbox::shell
