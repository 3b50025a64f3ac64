#pragma once
// The key hash shared by the build-time table generator and the run-time look-up. Changing any
// constant here changes every generated table, so both sides must always come from this header.

#include <cstdint>
#include <span>
#include <string_view>

namespace purrbox::shell {

// Marks a slot of the generated table that no key maps to.
inline constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;

// A table generated at build time: a key's hash picks a bucket, the bucket's pilot moves the key
// to its own slot, and the slot names the entry. One probe of `slots`, then one key comparison.
struct PerfectHashTable {
  std::uint64_t seed = 0;
  std::span<const std::uint32_t> pilots;  // one per bucket
  std::span<const std::uint32_t> slots;   // entry index, or kEmptySlot
};

constexpr std::uint64_t perfect_hash_mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  x ^= x >> 33;
  return x;
}

constexpr std::uint64_t perfect_hash_key(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xCBF29CE484222325ull ^ perfect_hash_mix(seed + 0x9E3779B97F4A7C15ull);
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
  return perfect_hash_mix(h ^ key.size());
}

constexpr std::uint32_t perfect_hash_bucket(std::uint64_t hash, std::uint64_t bucketCount) {
  return static_cast<std::uint32_t>(((hash >> 32) * bucketCount) >> 32);
}

constexpr std::uint32_t perfect_hash_slot(std::uint64_t hash, std::uint32_t pilot,
                                          std::uint64_t slotCount) {
  return static_cast<std::uint32_t>(
      perfect_hash_mix(hash ^ (static_cast<std::uint64_t>(pilot) * 0x9E3779B97F4A7C15ull)) %
      slotCount);
}

// The one entry index a key can have, or kEmptySlot. The caller still compares the key.
constexpr std::uint32_t perfect_hash_probe(const PerfectHashTable& table, std::string_view key) {
  if (table.slots.empty() || table.pilots.empty()) return kEmptySlot;
  const std::uint64_t h = perfect_hash_key(key, table.seed);
  const std::uint32_t pilot = table.pilots[perfect_hash_bucket(h, table.pilots.size())];
  return table.slots[perfect_hash_slot(h, pilot, table.slots.size())];
}

}  // namespace purrbox::shell
