// One running program per settings folder, so the settings file has one writer. A lock file in
// that folder decides who runs; a second start hands over to the running one (which shows its
// cat) through the session bus, as a GApplication of the same id, or, where no session bus
// runs, with SIGUSR2 (SIGUSR1 is the JavaScript engine's) to the process id the lock file holds.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace purrbox::shell {

class SingleInstance {
 public:
  virtual ~SingleInstance() = default;
};

// The bus name for a settings folder: the identifier itself for the usual folder
// (~/.config/<identifier>), with a suffix naming any other folder, so that programs with
// settings of their own (tests) do not meet.
std::string instance_bus_id(const std::string& identifier, const std::string& folder, const std::string& home);

// Takes the lock in `folder` (made when missing). When another process holds it, tells that
// one and gives nullptr. Otherwise the result holds the lock and listens for later starts, for
// which it calls `started_again` on the main loop. Needs the default main context; throws
// std::runtime_error when the lock file cannot be made.
std::unique_ptr<SingleInstance> claim_single_instance(const std::string& busId, const std::string& folder,
                                                      std::function<void()> started_again);

}  // namespace purrbox::shell
