// Build step: turns every file of the web app's build output into an embedded asset record.
//
//   asset_manifest_gen --dist DIR --out-dir DIR [--quality 0-11]
//
// Writes into the output folder:
//   embedded_assets.bin        the brotli streams, back to back (placed in .rodata by .incbin)
//   embedded_assets.cpp        records, perfect-hash table, script hash sources, the manifest
//   embedded_asset_facts.cpp   each file's size and SHA-256, for the tests only

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/assets/tools/perfect_hash_builder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWindowBits = 22;

struct SourceFile {
  std::string key;
  fs::path path;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> stored;
  std::string error;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "asset_manifest_gen: " << message << "\n";
  std::exit(1);
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) fail("cannot read " + path.string());
  return bytes;
}

void write_file(const fs::path& path, std::string_view content) {
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) fail("cannot write " + temp.string());
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) fail("cannot write " + path.string() + ": " + ec.message());
}

void compress(SourceFile& file, int quality) {
  std::size_t size = BrotliEncoderMaxCompressedSize(file.bytes.size());
  if (size == 0) size = file.bytes.size() + 1024;  // only for very large inputs
  file.stored.resize(size);
  if (!BrotliEncoderCompress(quality, kWindowBits, BROTLI_MODE_GENERIC, file.bytes.size(),
                             file.bytes.data(), &size, file.stored.data())) {
    file.error = "brotli could not compress " + file.key;
    return;
  }
  file.stored.resize(size);
  // Round trip, so a broken stream fails the build instead of the running program.
  std::vector<std::uint8_t> check(file.bytes.size() + 1);
  std::size_t decodedSize = check.size();
  if (BrotliDecoderDecompress(file.stored.size(), file.stored.data(), &decodedSize, check.data()) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decodedSize != file.bytes.size() ||
      !std::equal(file.bytes.begin(), file.bytes.end(), check.begin())) {
    file.error = "brotli round trip failed for " + file.key;
  }
}

std::string sha256(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    fail("SHA-256 failed");
  }
  return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string base64(const std::string& raw) {
  std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(raw.data()),
                                static_cast<int>(raw.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string hex(const std::string& raw) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// A C++ string literal holding exactly these bytes.
std::string literal(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string file_name(std::string_view key) { return std::string(key.substr(key.rfind('/') + 1)); }

template <class T>
std::string number_list(const std::vector<T>& values) {
  std::ostringstream out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    out << (i % 12 == 0 ? "\n    " : " ") << values[i] << "u,";
  }
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dist;
  fs::path outDir;
  int quality = BROTLI_MAX_QUALITY;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) fail("missing value after " + arg);
    if (arg == "--dist") {
      dist = argv[++i];
    } else if (arg == "--out-dir") {
      outDir = argv[++i];
    } else if (arg == "--quality") {
      quality = std::atoi(argv[++i]);
      if (quality < BROTLI_MIN_QUALITY || quality > BROTLI_MAX_QUALITY) fail("bad --quality");
    } else {
      fail("unknown argument " + arg);
    }
  }
  if (dist.empty() || outDir.empty()) fail("usage: --dist DIR --out-dir DIR [--quality N]");
  std::error_code ec;
  if (!fs::is_directory(dist, ec)) fail("no web app build at " + dist.string());
  fs::create_directories(outDir, ec);
  if (ec) fail("cannot create " + outDir.string() + ": " + ec.message());

  std::vector<SourceFile> files;
  for (auto it = fs::recursive_directory_iterator(dist, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    SourceFile file;
    file.path = it->path();
    file.key = "/" + fs::relative(it->path(), dist).generic_string();
    files.push_back(std::move(file));
  }
  if (ec) fail("cannot list " + dist.string() + ": " + ec.message());
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
  for (SourceFile& file : files) file.bytes = read_file(file.path);
  if (std::none_of(files.begin(), files.end(),
                   [](const SourceFile& f) { return f.key == "/index.html"; })) {
    std::cerr << "asset_manifest_gen: warning: " << dist.string()
              << " holds no index.html; every request will answer 500\n";
  }

  // Quality 11 is slow on the large fonts and pictures, so files are compressed in parallel.
  std::atomic<std::size_t> next{0};
  const unsigned workers = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (std::size_t i = next++; i < files.size(); i = next++) compress(files[i], quality);
    });
  }
  for (std::thread& t : threads) t.join();
  for (const SourceFile& file : files) {
    if (!file.error.empty()) fail(file.error);
  }

  std::vector<std::string_view> keys;
  for (const SourceFile& file : files) keys.push_back(file.key);
  const auto table = purrbox::shell::build_perfect_hash(keys);
  if (!table) fail("could not lay out a perfect-hash table over the keys");

  // Blob: every stream back to back, plus one byte so the symbol never names an empty section.
  std::string blob;
  std::vector<std::size_t> offsets;
  for (const SourceFile& file : files) {
    offsets.push_back(blob.size());
    blob.append(reinterpret_cast<const char*>(file.stored.data()), file.stored.size());
  }
  blob.push_back('\0');
  const fs::path blobPath = fs::absolute(outDir / "embedded_assets.bin");
  const std::string blobPathText = blobPath.generic_string();
  if (blobPathText.find_first_of("\"\\\n") != std::string::npos) {
    fail("build folder path must not hold quotes, backslashes or line breaks");
  }
  write_file(blobPath, blob);

  // Script hash sources, by file name without regard to case.
  std::vector<const SourceFile*> scripts;
  for (std::size_t index : purrbox::shell::script_hash_order(keys)) scripts.push_back(&files[index]);

  std::ostringstream cpp;
  cpp << "// Generated by asset_manifest_gen from the web app's build output. Do not edit.\n"
      << "// blob sha256 " << hex(sha256(std::vector<std::uint8_t>(blob.begin(), blob.end())))
      << "\n\n#include <cstdint>\n#include <span>\n\n#include \"shell/assets/asset_provider.h\"\n\n"
      << "asm(\".section .rodata.purrbox_assets,\\\"a\\\",@progbits\\n\"\n"
      << "    \".balign 16\\n\"\n"
      << "    \".globl purrbox_embedded_asset_blob\\n\"\n"
      << "    \".hidden purrbox_embedded_asset_blob\\n\"\n"
      << "    \"purrbox_embedded_asset_blob:\\n\"\n"
      << "    \".incbin \\\"" << blobPathText << "\\\"\\n\"\n"
      << "    \".previous\\n\");\n"
      << "extern \"C\" const std::uint8_t purrbox_embedded_asset_blob[" << blob.size() << "];\n\n"
      << "namespace purrbox::shell {\nnamespace {\n\n";

  for (std::size_t i = 0; i < files.size(); ++i) {
    cpp << "constexpr char kKey" << i << "[] = " << literal(files[i].key) << ";\n";
  }
  if (!files.empty()) {
    cpp << "\nconstexpr AssetRecord kRecords[] = {\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
      cpp << "    {kKey" << i << ", " << files[i].key.size() << "u, purrbox_embedded_asset_blob + "
          << offsets[i] << ", " << files[i].stored.size() << "u},\n";
    }
    cpp << "};\nconstexpr std::uint32_t kPilots[] = {" << number_list(table->pilots) << "\n};\n"
        << "constexpr std::uint32_t kSlots[] = {" << number_list(table->slots) << "\n};\n";
  }
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    const std::string source = "'sha256-" + base64(sha256(scripts[i]->bytes)) + "'";
    cpp << "constexpr char kHash" << i << "[] = " << literal(source) << ";  // "
        << file_name(scripts[i]->key) << "\n";
  }
  if (!scripts.empty()) {
    cpp << "constexpr CspHashRecord kGlobalHashes[] = {\n";
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      cpp << "    {CspHashKind::Script, kHash" << i << ", sizeof kHash" << i << " - 1},\n";
    }
    cpp << "};\n";
  }
  cpp << "\nconstexpr AssetManifest kManifest{\n";
  if (files.empty()) {
    cpp << "    AssetIndex{},\n";
  } else {
    cpp << "    AssetIndex{std::span<const AssetRecord>(kRecords),\n"
        << "               PerfectHashTable{" << table->seed
        << "u, std::span<const std::uint32_t>(kPilots), std::span<const std::uint32_t>(kSlots)}},\n";
  }
  cpp << (scripts.empty() ? "    std::span<const CspHashRecord>{},\n"
                          : "    std::span<const CspHashRecord>(kGlobalHashes),\n")
      << "    PageHashIndex{},\n};\n\n}  // namespace\n\n"
      << "const AssetManifest& embedded_asset_manifest() noexcept { return kManifest; }\n\n"
      << "}  // namespace purrbox::shell\n";
  write_file(outDir / "embedded_assets.cpp", cpp.str());

  std::ostringstream facts;
  facts << "// Generated by asset_manifest_gen: each embedded file as it was read. Do not edit.\n\n"
        << "#include \"shell/assets/tests/embedded_asset_facts.h\"\n\nnamespace purrbox::shell {\n"
        << "namespace {\n";
  if (!files.empty()) {
    facts << "constexpr EmbeddedAssetFact kFacts[] = {\n";
    for (const SourceFile& file : files) {
      facts << "    {" << literal(file.key) << ", " << file.bytes.size() << "u, \""
            << hex(sha256(file.bytes)) << "\"},\n";
    }
    facts << "};\n";
  }
  facts << "}  // namespace\n\nstd::span<const EmbeddedAssetFact> embedded_asset_facts() {\n"
        << (files.empty() ? "  return {};\n" : "  return kFacts;\n") << "}\n\n}  // namespace purrbox::shell\n";
  write_file(outDir / "embedded_asset_facts.cpp", facts.str());

  std::size_t stored = 0, decoded = 0;
  for (const SourceFile& file : files) {
    stored += file.stored.size();
    decoded += file.bytes.size();
  }
  std::cout << "embedded " << files.size() << " web assets: " << stored << " bytes stored for "
            << decoded << " bytes of files, " << scripts.size() << " script hashes\n";
  return 0;
}
