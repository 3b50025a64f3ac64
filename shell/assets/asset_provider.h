#pragma once
// The embedded web app: a manifest of brotli-compressed files laid out at build time, and the
// provider through which the shell reads it. Nothing here owns memory: every list refers to
// read-only data of the executable (or, in tests, to data that outlives the manifest).
//
//   AssetManifest manifest = embedded_asset_manifest();   // in run_app; copies references only
//   AssetProvider provider(std::move(manifest));          // in build_context / the AppContext
//   provider.lookup("/index.html");                       // decoded bytes, or std::nullopt
//
// Serving a web-view request from the provider: see asset_serving.h.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/assets/perfect_hash.h"

namespace purrbox::shell {

static_assert(sizeof(void*) == 8 && sizeof(std::size_t) == 8, "records are four 64-bit words");

// One embedded file: its key ("/" + path relative to the build output, "/" as separator) and its
// bytes as one complete brotli stream.
struct AssetRecord {
  const char* key;
  std::uint64_t keyLength;
  const std::uint8_t* data;
  std::uint64_t dataLength;

  std::string_view keyView() const noexcept { return {key, keyLength}; }
  std::span<const std::uint8_t> bytes() const noexcept { return {data, dataLength}; }
};
static_assert(sizeof(AssetRecord) == 32);

enum class CspHashKind : std::uint64_t { Script = 0, Style = 1 };

// A content-security-policy hash source: "'sha256-" + base64 digest + "'".
struct CspHashRecord {
  CspHashKind kind;
  const char* source;
  std::uint64_t sourceLength;

  std::string_view sourceView() const noexcept { return {source, sourceLength}; }
};

// The records together with the table generated over their keys.
struct AssetIndex {
  std::span<const AssetRecord> records;
  PerfectHashTable table;

  // The record whose key equals `key` byte for byte, or nullptr.
  const AssetRecord* find(std::string_view key) const noexcept;
};

struct PageHashEntry {
  const char* key;
  std::uint64_t keyLength;
  std::span<const CspHashRecord> hashes;

  std::string_view keyView() const noexcept { return {key, keyLength}; }
};

// Page key -> extra hash sources, in the same index form as the assets.
struct PageHashIndex {
  std::span<const PageHashEntry> entries;
  PerfectHashTable table;

  const PageHashEntry* find(std::string_view key) const noexcept;
};

struct AssetManifest {
  AssetIndex assetIndex;
  std::span<const CspHashRecord> globalHashes;
  PageHashIndex pageHashes;
};

// The manifest generated from frontend/dist at build time (library purrbox_assets).
const AssetManifest& embedded_asset_manifest() noexcept;

// Decodes one complete brotli stream with the streaming decoder, 4,096 bytes of input (a window
// onto `stored`) and a 4,096-byte output buffer at a time, into a new buffer whose initial capacity
// is the stored length. std::nullopt for a damaged or truncated stream, or one followed by stray
// bytes.
std::optional<std::vector<std::uint8_t>> decode_asset_stream(std::span<const std::uint8_t> stored);

// The four operations through which the shell reaches the manifest. Immutable and lock-free: any
// number of threads may call lookup at once, each decode uses its own buffers.
class AssetProvider {
 public:
  explicit AssetProvider(AssetManifest manifest) noexcept : manifest_(manifest) {}

  // Nothing to get ready: the data is constant and is decoded per request.
  void prepare() const noexcept {}

  // The decoded bytes of the record with exactly this key; decoded anew on every call.
  // std::nullopt when no record holds the key or its stream fails to decode.
  std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const;

  // Every record as (key, stored compressed bytes), in record order.
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> enumerate() const;

  // The global hash sources followed by those held for this page (none in the program).
  std::vector<CspHashRecord> scriptHashesFor(std::string_view pageKey) const;

  const AssetManifest& manifest() const noexcept { return manifest_; }

 private:
  AssetManifest manifest_;
};

}  // namespace purrbox::shell
