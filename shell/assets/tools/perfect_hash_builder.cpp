/*
 * Builds a perfect-hash table by search: keys are hashed into buckets under a seed, then each
 * bucket looks for a pilot that sends its keys to unused slots. If one bucket finds none, the
 * whole attempt is dropped and the next seed starts afresh. A separate function orders script keys
 * by file name and shares no state with the table.
 */
#include "shell/assets/tools/perfect_hash_builder.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <string>

#include "shell/assets/perfect_hash.h"

namespace purrbox::shell {
namespace {

constexpr std::uint32_t kMaxPilot = 1u << 20;
constexpr std::uint64_t kMaxSeeds = 64;

// Buckets are placed largest first; each bucket tries pilots until all of its keys land on free,
// distinct slots.
bool try_seed(const std::vector<std::string_view>& keys, std::uint64_t seed, BuiltPerfectHash& out) {
  const std::size_t n = keys.size();
  // About four keys per bucket, and at least one more slot than keys: 9 keys give 3 buckets and 11
  // slots.
  const std::size_t bucketCount = std::max<std::size_t>(1, (n + 3) / 4);
  const std::size_t slotCount = n + n / 8 + 1;

  std::vector<std::uint64_t> hashes(n);
  std::vector<std::vector<std::uint32_t>> buckets(bucketCount);
  for (std::size_t i = 0; i < n; ++i) {
    hashes[i] = perfect_hash_key(keys[i], seed);
    buckets[perfect_hash_bucket(hashes[i], bucketCount)].push_back(static_cast<std::uint32_t>(i));
  }
  std::vector<std::uint32_t> order(bucketCount);
  std::iota(order.begin(), order.end(), 0u);
  // Large buckets need several free slots at once, so they go while the table is still empty. The
  // stable sort keeps equal buckets in index order, so the layout is repeatable.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  std::vector<std::uint32_t> slots(slotCount, kEmptySlot);
  std::vector<std::uint32_t> pilots(bucketCount, 0);
  std::vector<std::uint32_t> chosen;
  for (std::uint32_t b : order) {
    const auto& members = buckets[b];
    if (members.empty()) continue;
    bool placed = false;
    for (std::uint32_t pilot = 0; pilot < kMaxPilot && !placed; ++pilot) {
      chosen.clear();
      bool fits = true;
      for (std::uint32_t key : members) {
        const std::uint32_t slot = perfect_hash_slot(hashes[key], pilot, slotCount);
        // Slots are written only once the whole bucket fits, so a clash between two keys of this
        // bucket shows up only in `chosen`.
        if (slots[slot] != kEmptySlot ||
            std::find(chosen.begin(), chosen.end(), slot) != chosen.end()) {
          fits = false;
          break;
        }
        chosen.push_back(slot);
      }
      if (!fits) continue;
      for (std::size_t k = 0; k < members.size(); ++k) slots[chosen[k]] = members[k];
      // Indexed by bucket number, not by placement order.
      pilots[b] = pilot;
      placed = true;
    }
    if (!placed) return false;
  }
  out.seed = seed;
  out.pilots = std::move(pilots);
  out.slots = std::move(slots);
  return true;
}

}  // namespace

std::optional<BuiltPerfectHash> build_perfect_hash(const std::vector<std::string_view>& keys) {
  // Equal keys hash alike under every seed, so no pilot could ever separate them.
  if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size()) {
    return std::nullopt;
  }
  BuiltPerfectHash built;
  if (keys.empty()) return built;
  for (std::uint64_t seed = 0; seed < kMaxSeeds; ++seed) {
    if (try_seed(keys, seed, built)) return built;
  }
  // Distinct keys can end here too, when every seed has failed.
  return std::nullopt;
}

std::vector<std::size_t> script_hash_order(const std::vector<std::string_view>& keys) {
  auto folded_name = [](std::string_view key) {
    // Without a '/', rfind gives npos and adding 1 wraps to 0, so the whole key is kept.
    std::string name(key.substr(key.rfind('/') + 1));
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
  };
  std::vector<std::size_t> scripts;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].ends_with(".js")) scripts.push_back(i);
  }
  std::sort(scripts.begin(), scripts.end(), [&](std::size_t a, std::size_t b) {
    const std::string na = folded_name(keys[a]), nb = folded_name(keys[b]);
    return na != nb ? na < nb : keys[a] < keys[b];
  });
  return scripts;
}

}  // namespace purrbox::shell
