/*
 * Builds manifests for tests without the generator. Calls on the builder collect keys, stored
 * bytes and hash sources; build() then lays records and perfect-hash tables over them and returns
 * a manifest made of references into the builder. Keep the builder alive as long as the manifest
 * or a provider using it, and do not call build() again while an earlier manifest is in use,
 * because it clears and refills the same arrays.
 */
#pragma once
// Small hand-made manifests: real brotli streams (or deliberately broken ones) under a real
// perfect-hash table, owned by the builder so the manifest's references stay valid.

#include <brotli/encode.h>

#include <deque>
#include <string>
#include <vector>

#include "shell/assets/asset_provider.h"
#include "shell/assets/tools/perfect_hash_builder.h"

namespace purrbox::shell::testing {

inline std::vector<std::uint8_t> brotli(std::string_view text, int quality = 9) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<std::uint8_t> out(size);
  // The size goes in as the buffer's capacity and comes back as the length written, which the
  // resize below relies on. A failed compression returns no bytes.
  if (!BrotliEncoderCompress(quality, 22, BROTLI_MODE_GENERIC, text.size(),
                             reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data())) {
    return {};
  }
  out.resize(size);
  return out;
}

// Only a view: the text must outlive the span.
inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string text_of(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class ManifestBuilder {
 public:
  // A file stored as a proper stream of `content`.
  ManifestBuilder& file(std::string key, std::string_view content) {
    return stored(std::move(key), brotli(content));
  }
  // A record holding exactly these stored bytes (damaged streams and the like).
  ManifestBuilder& stored(std::string key, std::vector<std::uint8_t> data) {
    // Keys and data are matched by index, so both lists grow together.
    keys_.push_back(std::move(key));
    data_.push_back(std::move(data));
    return *this;
  }
  ManifestBuilder& globalHash(std::string source, CspHashKind kind = CspHashKind::Script) {
    globalText_.push_back(std::move(source));
    globalKinds_.push_back(kind);
    return *this;
  }
  // Each call makes one page entry holding a single script hash.
  ManifestBuilder& pageHash(std::string page, std::string source) {
    pageKeys_.push_back(std::move(page));
    pageText_.push_back(std::move(source));
    return *this;
  }

  AssetManifest build() {
    records_.clear();
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      // Pointers are taken only here, after all files have been added.
      records_.push_back({keys_[i].data(), keys_[i].size(), data_[i].data(), data_[i].size()});
    }
    std::vector<std::string_view> views(keys_.begin(), keys_.end());
    assetTable_ = *build_perfect_hash(views);

    globals_.clear();
    for (std::size_t i = 0; i < globalText_.size(); ++i) {
      globals_.push_back({globalKinds_[i], globalText_[i].data(), globalText_[i].size()});
    }
    pageRecords_.clear();
    pageEntries_.clear();
    for (std::size_t i = 0; i < pageKeys_.size(); ++i) {
      pageRecords_.push_back({{CspHashKind::Script, pageText_[i].data(), pageText_[i].size()}});
    }
    // A second loop, so that the page records are all in place before entries refer to them.
    for (std::size_t i = 0; i < pageKeys_.size(); ++i) {
      pageEntries_.push_back({pageKeys_[i].data(), pageKeys_[i].size(), pageRecords_[i]});
    }
    std::vector<std::string_view> pageViews(pageKeys_.begin(), pageKeys_.end());
    pageTable_ = *build_perfect_hash(pageViews);

    AssetManifest manifest;
    manifest.assetIndex = {records_, {assetTable_.seed, assetTable_.pilots, assetTable_.slots}};
    manifest.globalHashes = globals_;
    manifest.pageHashes = {pageEntries_, {pageTable_.seed, pageTable_.pilots, pageTable_.slots}};
    return manifest;
  }

 private:
  // A deque does not move its elements when it grows at the end. That matters for short strings,
  // whose characters may lie inside the string object itself: a manifest built earlier keeps valid
  // keys when more files are added.
  std::deque<std::string> keys_;
  std::deque<std::vector<std::uint8_t>> data_;
  std::vector<AssetRecord> records_;
  BuiltPerfectHash assetTable_;
  std::deque<std::string> globalText_;
  std::vector<CspHashKind> globalKinds_;
  std::vector<CspHashRecord> globals_;
  std::deque<std::string> pageKeys_, pageText_;
  std::deque<std::vector<CspHashRecord>> pageRecords_;
  std::vector<PageHashEntry> pageEntries_;
  BuiltPerfectHash pageTable_;
};

}  // namespace purrbox::shell::testing
