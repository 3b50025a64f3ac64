#include "shell/assets/asset_provider.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace purrbox {
namespace {

template <class Entry>
const Entry* find_entry(std::span<const Entry> entries, const PerfectHashTable& table,
                        std::string_view key) noexcept {
  if (entries.empty()) return nullptr;
  const std::uint32_t index = perfect_hash_probe(table, key);
  if (index == kEmptySlot || index >= entries.size()) return nullptr;
  const Entry& entry = entries[index];
  if (entry.keyLength != key.size()) return nullptr;
  if (key.size() != 0 && std::memcmp(entry.key, key.data(), key.size()) != 0) return nullptr;
  return &entry;
}

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

constexpr std::size_t kStreamBufferSize = 4096;

}  // namespace

const AssetRecord* AssetIndex::find(std::string_view key) const noexcept {
  return find_entry(records, table, key);
}

const PageHashEntry* PageHashIndex::find(std::string_view key) const noexcept {
  return find_entry(entries, table, key);
}

std::optional<std::vector<std::uint8_t>> decode_asset_stream(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;

  std::vector<std::uint8_t> decoded;
  decoded.reserve(stored.size());
  // The input buffer is a 4,096-byte window onto the stored bytes: they already sit in read-only
  // memory, and copying them into a buffer of our own would cost as much as the decoding of the
  // large, incompressible pictures and fonts.
  std::uint8_t out[kStreamBufferSize];

  std::size_t consumed = 0;  // bytes of `stored` handed to the decoder
  std::size_t availableIn = 0;
  const std::uint8_t* nextIn = stored.data();
  for (;;) {
    if (availableIn == 0 && consumed < stored.size()) {
      availableIn = std::min(kStreamBufferSize, stored.size() - consumed);
      nextIn = stored.data() + consumed;
      consumed += availableIn;
    }
    std::size_t availableOut = sizeof out;
    std::uint8_t* nextOut = out;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        state.get(), &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
    const auto produced = static_cast<std::size_t>(nextOut - out);
    if (decoded.capacity() - decoded.size() < produced) {
      // Scripts and styles decode to 3-4 times their stored size: growing fourfold moves them
      // once instead of twice, which is most of what streaming costs over a one-shot decode.
      decoded.reserve(std::max(decoded.size() + produced, decoded.capacity() * 4));
    }
    decoded.insert(decoded.end(), out, nextOut);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // A stream followed by anything else is not the one complete stream a record holds.
        if (availableIn != 0 || consumed != stored.size()) return std::nullopt;
        return decoded;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stored.size()) return std::nullopt;  // truncated
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

std::optional<std::vector<std::uint8_t>> AssetProvider::lookup(std::string_view key) const {
  const AssetRecord* record = manifest_.assetIndex.find(key);
  if (record == nullptr) return std::nullopt;
  return decode_asset_stream(record->bytes());
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> AssetProvider::enumerate()
    const {
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> all;
  all.reserve(manifest_.assetIndex.records.size());
  for (const AssetRecord& record : manifest_.assetIndex.records) {
    all.emplace_back(record.keyView(), record.bytes());
  }
  return all;
}

std::vector<CspHashRecord> AssetProvider::scriptHashesFor(std::string_view pageKey) const {
  std::vector<CspHashRecord> hashes(manifest_.globalHashes.begin(), manifest_.globalHashes.end());
  if (const PageHashEntry* page = manifest_.pageHashes.find(pageKey)) {
    hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
  }
  return hashes;
}

}  // namespace purrbox
