#pragma once
// What the build step read from the web app's build output: one entry per embedded file, so the
// tests check the embedded records against the files without reading the (changing) folder.

#include <cstdint>
#include <span>
#include <string_view>

namespace purrbox::shell {

struct EmbeddedAssetFact {
  std::string_view key;
  std::uint64_t fileSize;
  std::string_view sha256Hex;
};

std::span<const EmbeddedAssetFact> embedded_asset_facts();

}  // namespace purrbox::shell
