#pragma once
// Lays out a perfect-hash table over a set of distinct keys (build time and tests only).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace purrbox::shell {

struct BuiltPerfectHash {
  std::uint64_t seed = 0;
  std::vector<std::uint32_t> pilots;
  std::vector<std::uint32_t> slots;  // index into the key list, or kEmptySlot
};

// std::nullopt when the keys are not distinct. An empty key list gives an empty table.
std::optional<BuiltPerfectHash> build_perfect_hash(const std::vector<std::string_view>& keys);

// The keys that name scripts (ending in ".js"), as indexes into `keys`, in the order of their file
// names compared without regard to case (ties by the whole key, byte for byte).
std::vector<std::size_t> script_hash_order(const std::vector<std::string_view>& keys);

}  // namespace purrbox::shell
