#include "shell/assets/asset_provider.h"

#include <brotli/decode.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace purrbox::shell {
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

struct AddressRange {
  std::uintptr_t begin, end;
};

// The executable's read-only segments, where the generated manifest's bytes lie.
const std::vector<AddressRange>& read_only_image() {
  static const std::vector<AddressRange> ranges = [] {
    std::vector<AddressRange> out;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* p) -> int {
          auto& v = *static_cast<std::vector<AddressRange>*>(p);
          for (int i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr)& ph = info->dlpi_phdr[i];
            if (ph.p_type == PT_LOAD && (ph.p_flags & PF_W) == 0)
              v.push_back({info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz});
          }
          return 1;  // the first object is the executable itself
        },
        &out);
    return out;
  }();
  return ranges;
}

// Once a file is decoded and handed on, its stored pages are given back: they are the
// executable's own, so a later request reads them again from the page cache, and the shell no
// longer holds every file it has served (the kit's faces alone are 3.5 MiB). Only whole pages
// of a read-only segment of the executable: anywhere else the bytes might not come back.
void let_go_of_stored(std::span<const std::uint8_t> stored) noexcept {
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(stored.data());
  const std::uintptr_t end = begin + stored.size();
  for (const AddressRange& r : read_only_image()) {
    if (begin < r.begin || end > r.end) continue;
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = end & ~(page - 1);
    if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    return;
  }
}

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
  auto decoded = decode_asset_stream(record->bytes());
  let_go_of_stored(record->bytes());
  return decoded;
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

}  // namespace purrbox::shell
