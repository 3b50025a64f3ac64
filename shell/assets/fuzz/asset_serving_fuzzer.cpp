// Fuzzes the request-to-key steps and the look-up: an input starting with an even byte is a
// request URL served from the embedded manifest; one starting with an odd byte is the stored
// bytes of a record, decoded and checked against libbrotli's one-shot decoder.

#include <brotli/decode.h>

#include <cstdlib>
#include <cstring>

#include "shell/assets/asset_serving.h"
#include "shell/assets/perfect_hash.h"

namespace {

using namespace purrbox::shell;

void check(bool ok) {
  if (!ok) std::abort();
}

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

void fuzz_request(std::string_view url) {
  static const AssetProvider provider(embedded_asset_manifest());
  const std::string path = asset_path_from_url(url);
  check(valid_utf8(path));
  const std::string key = asset_key_for_path(path);
  check(!key.empty() && key.front() == '/');
  check(key.find("//") == std::string::npos && key.find('\\') == std::string::npos);

  const AssetResponse r = serve_asset(provider, url, kLocalOrigin);
  if (r.status == 200) {
    check(r.headers.size() == 1 && !r.contentType.empty());
  } else {
    check(r.status == 500 && r.contentType == "text/plain");
    check(std::string(r.body.begin(), r.body.end()) == "asset not found: " + path);
  }
}

// Larger outputs are skipped: a few bytes of brotli can ask for gigabytes.
constexpr std::size_t kMaxDecoded = 8u << 20;

std::optional<std::vector<std::uint8_t>> reference_decode(std::span<const std::uint8_t> in) {
  std::vector<std::uint8_t> out(kMaxDecoded);
  std::size_t size = out.size();
  if (BrotliDecoderDecompress(in.size(), in.data(), &size, out.data()) !=
      BROTLI_DECODER_RESULT_SUCCESS) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

bool too_large(std::span<const std::uint8_t> in) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  std::size_t availIn = in.size(), total = 0;
  const std::uint8_t* nextIn = in.data();
  BrotliDecoderResult result;
  do {
    std::uint8_t buf[4096];
    std::size_t availOut = sizeof buf;
    std::uint8_t* nextOut = buf;
    result = BrotliDecoderDecompressStream(state, &availIn, &nextIn, &availOut, &nextOut, nullptr);
    total += sizeof buf - availOut;
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT && total <= kMaxDecoded);
  BrotliDecoderDestroyInstance(state);
  return total > kMaxDecoded;
}

// Where a stream that decodes ends, or nullptr when it does not decode.
const std::uint8_t* stream_end(std::span<const std::uint8_t> in) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  std::size_t availIn = in.size(), availOut = 0;
  const std::uint8_t* nextIn = in.data();
  BrotliDecoderResult result;
  while ((result = BrotliDecoderDecompressStream(state, &availIn, &nextIn, &availOut, nullptr,
                                                 nullptr)) == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t size = 0;
    BrotliDecoderTakeOutput(state, &size);
  }
  BrotliDecoderDestroyInstance(state);
  return result == BROTLI_DECODER_RESULT_SUCCESS ? nextIn : nullptr;
}

void fuzz_record(std::span<const std::uint8_t> stored) {
  if (too_large(stored)) return;
  static const char kKey[] = "/index.html";
  const AssetRecord record{kKey, sizeof kKey - 1, stored.data(), stored.size()};
  // A one-slot table: every key probes record 0, and the key comparison decides.
  static const std::uint32_t kPilot[] = {0};
  static const std::uint32_t kSlot[] = {0};
  AssetManifest manifest;
  manifest.assetIndex = {std::span<const AssetRecord>(&record, 1), {0, kPilot, kSlot}};
  const AssetProvider provider(manifest);

  const auto decoded = provider.lookup(kKey);
  const std::uint8_t* end = stream_end(stored);
  // Found exactly when the bytes are one complete stream and nothing more.
  check(decoded.has_value() == (end == stored.data() + stored.size()));
  if (decoded) check(reference_decode(stored) == decoded);

  const AssetResponse r = serve_asset(provider, "purrbox://localhost/", kLocalOrigin);
  check(decoded ? r.status == 200 && r.body == *decoded : r.status == 500);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    fuzz_request(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
  } else {
    fuzz_record(rest);
  }
  return 0;
}
