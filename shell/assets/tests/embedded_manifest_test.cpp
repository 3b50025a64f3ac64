// The manifest generated from this build's web app. Keys are read from the manifest itself, since
// a new front-end build brings new hashed file names.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "shell/assets/asset_serving.h"
#include "shell/assets/tests/embedded_asset_facts.h"

namespace purrbox::shell {
namespace {

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Returns the 32 raw digest bytes, not hex. They may include zeros, hence the explicit length.
std::string sha256_raw(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), length);
}

// Writes the high half of each byte first, so 0x1b becomes "1b". The unsigned loop variable keeps
// bytes from 0x80 up from giving a negative index.
std::string hex(const std::string& raw) {
  std::ostringstream out;
  for (unsigned char c : raw) out << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
  return out.str();
}

// Builds the quoted source expression used in a Content-Security-Policy. The 32 digest bytes
// encode to 44 base64 characters; EVP_EncodeBlock also writes a closing zero, which its return
// value leaves out, so the resize drops it along with the unused room.
std::string csp_source(const std::vector<std::uint8_t>& bytes) {
  const std::string raw = sha256_raw(bytes);
  std::string b64(64, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()),
                                reinterpret_cast<const unsigned char*>(raw.data()),
                                static_cast<int>(raw.size()));
  b64.resize(static_cast<std::size_t>(n));
  return "'sha256-" + b64 + "'";
}

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Loads the generated manifest and finds what the tests need by looking inside it: the document's
// text, the list of keys and one script to request. A missing document or script leaves its string
// empty, and the tests that depend on them assert otherwise first.
class EmbeddedManifest : public ::testing::Test {
 protected:
  EmbeddedManifest() : provider_(embedded_asset_manifest()) {
    const auto doc = provider_.lookup("/index.html");
    if (doc) document_ = text_of(*doc);
    // The document's module script, else any script.
    std::smatch m;
    // Matches only a tag whose type attribute comes before src; [^>]* keeps the match within one
    // tag. The "re" delimiter is needed because the pattern itself contains )" and would end a
    // plain raw string early.
    static const std::regex kModule(R"re(<script[^>]*type="module"[^>]*src="([^"]+)")re");
    // The src text is used as a key just as written and is accepted only if that record can be
    // read.
    if (std::regex_search(document_, m, kModule) && provider_.lookup(m[1].str())) {
      mainScript_ = m[1].str();
    }
    for (const auto& [key, stored] : provider_.enumerate()) {
      keys_.emplace_back(key);
      // Fallback: the first script in enumeration order.
      if (mainScript_.empty() && key.ends_with(".js")) mainScript_ = key;
    }
  }
  bool has(std::string_view key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
  }
  AssetResponse serve(const std::string& path) {
    return serve_asset(provider_, std::string(kLocalOrigin) + path, kLocalOrigin);
  }

  AssetProvider provider_;
  std::string document_;
  std::string mainScript_;
  std::vector<std::string> keys_;
};

// Equal counts together with a successful lookup for each fact show that the manifest has neither
// a missing nor an extra file. Size and SHA-256 are then compared on the decoded bytes, not the
// stored ones.
TEST_F(EmbeddedManifest, HoldsEveryFileOfTheBuildDecodedExactly) {
  const auto facts = embedded_asset_facts();
  ASSERT_EQ(keys_.size(), facts.size());
  ASSERT_TRUE(has("/index.html"));
  for (const EmbeddedAssetFact& fact : facts) {
    const auto decoded = provider_.lookup(fact.key);
    ASSERT_TRUE(decoded.has_value()) << fact.key;
    EXPECT_EQ(decoded->size(), fact.fileSize) << fact.key;
    EXPECT_EQ(hex(sha256_raw(*decoded)), fact.sha256Hex) << fact.key;
  }
}

TEST_F(EmbeddedManifest, HoldsTheNineFontsOfTheKit) {
  std::vector<std::string> fonts;
  for (const std::string& key : keys_) {
    if (!key.ends_with(".woff2")) continue;
    const std::string name = key.substr(key.rfind('/') + 1);
    // Cuts the weight style and build hash off, so "nunito-latin-500-normal-x.woff2" gives
    // "nunito-latin-500". Without "-normal", find returns npos and the full name stays, which
    // fails the comparison below.
    fonts.push_back(name.substr(0, name.find("-normal")));
    EXPECT_TRUE(provider_.lookup(key)->size() > 4 && text_of(*provider_.lookup(key)).starts_with("wOF2")) << key;
  }
  // Sorting makes the check independent of enumeration order, while a doubled font still shows up.
  std::sort(fonts.begin(), fonts.end());
  EXPECT_EQ(fonts, (std::vector<std::string>{
                       "noto-sans-sc-chinese-simplified-400", "noto-sans-sc-chinese-simplified-500",
                       "noto-sans-sc-chinese-simplified-700", "noto-sans-sc-latin-400", "noto-sans-sc-latin-500",
                       "noto-sans-sc-latin-700", "nunito-latin-500", "nunito-latin-700", "nunito-latin-900"}));
}

// Takes the address of the first record's data and finds the mapping that contains it in the
// process's own memory map.
TEST_F(EmbeddedManifest, StoredBytesLieInReadOnlyMemory) {
  ASSERT_FALSE(provider_.manifest().assetIndex.records.empty());
  const auto address = reinterpret_cast<std::uintptr_t>(provider_.manifest().assetIndex.records[0].data);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  bool found = false;
  while (std::getline(maps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::string perms;
    // A line starts like "1000-3000 r--p": the hex number stops at the dash, the char takes the
    // dash, and the second number and the permissions follow.
    std::istringstream in(line);
    in >> std::hex >> from >> dash >> to >> perms;
    // The end address is exclusive, so adjoining mappings cannot both match.
    if (address >= from && address < to) {
      found = true;
      EXPECT_EQ(perms.substr(0, 2), "r-") << line;
    }
  }
  // Without this, an address found in no mapping would pass unnoticed.
  EXPECT_TRUE(found);
}

// Whole pages of a record's stored bytes that this process has in memory (its page table, not
// the page cache).
std::size_t resident_pages(std::span<const std::uint8_t> bytes) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
  const int fd = ::open("/proc/self/pagemap", O_RDONLY);
  // The largest size_t passes a "more than 0" check but fails an "equals 0" one, so an unreadable
  // page table cannot look like released pages.
  if (fd < 0) return static_cast<std::size_t>(-1);
  std::size_t present = 0;
  // Rounds the start up and stops before a partial last page, since edge pages can also hold
  // neighbouring data. With 4096-byte pages, 0x3000 bytes from 0x1010 cover the whole pages 0x2000
  // and 0x3000.
  for (std::uintptr_t p = (begin + page - 1) & ~(page - 1); p + page <= begin + bytes.size(); p += page) {
    std::uint64_t entry = 0;
    // The file holds one 8-byte entry per virtual page, so address 0x2000 is read at offset 2 * 8
    // = 16. Bit 63 says that the page is present; a short read is not counted.
    if (::pread(fd, &entry, sizeof entry, static_cast<off_t>(p / page * sizeof entry)) == sizeof entry && (entry >> 63))
      ++present;
  }
  ::close(fd);
  return present;
}

TEST_F(EmbeddedManifest, AServedFileKeepsNoneOfItsStoredPagesAndServesAlikeAgain) {
  const auto& records = provider_.manifest().assetIndex.records;
  const AssetRecord& largest = *std::max_element(records.begin(), records.end(), [](const auto& a, const auto& b) {
    return a.dataLength < b.dataLength;
  });
  // More than 64 KiB gives at least 15 whole 4 KiB pages wherever the record starts, so there is
  // something to measure.
  ASSERT_GT(largest.dataLength, 64u * 1024) << largest.keyView();
  // Volatile keeps the compiler from dropping the loop, whose reads are what bring the pages in.
  volatile std::uint8_t sum = 0;
  for (std::uint8_t b : largest.bytes()) sum = static_cast<std::uint8_t>(sum + b);  // all in memory now
  // Proves the starting state; otherwise a count of zero after the lookup would mean nothing.
  ASSERT_GT(resident_pages(largest.bytes()), 0u);

  const auto first = provider_.lookup(largest.keyView());
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(resident_pages(largest.bytes()), 0u) << largest.keyView();
  // The second lookup has to read the dropped pages again and still give the same bytes.
  EXPECT_EQ(provider_.lookup(largest.keyView()), first);
}

TEST_F(EmbeddedManifest, ServesEachRecordWithItsContentType) {
  const std::map<std::string, std::string> byExtension = {
      {"html", "text/html"},      {"js", "text/javascript"}, {"css", "text/css"},
      {"svg", "image/svg+xml"},   {"png", "image/png"},      {"gif", "image/gif"},
      {"webp", "image/webp"},     {"woff2", "application/font-woff"},
      {"json", "application/json"}, {"ico", "image/vnd.microsoft.icon"}};
  for (const std::string& key : keys_) {
    const AssetResponse r = serve(key);
    EXPECT_EQ(r.status, 200) << key;
    EXPECT_EQ(r.body, *provider_.lookup(key)) << key;
    // For a key without a dot, npos + 1 wraps to 0 and the whole key is searched for, which
    // matches nothing. Such keys, and extensions not in the table, are checked for status and body
    // only.
    const auto known = byExtension.find(key.substr(key.rfind('.') + 1));
    if (known != byExtension.end()) {
      EXPECT_EQ(r.contentType, known->second) << key;
    }
  }
}

TEST_F(EmbeddedManifest, EdgeCasesOfServing) {
  ASSERT_FALSE(document_.empty());
  ASSERT_FALSE(mainScript_.empty());
  const std::string script = text_of(*provider_.lookup(mainScript_));

  // A letter of a picture's key (else the main script's) written as a percent escape.
  std::string escapedKey = mainScript_;
  for (const std::string& key : keys_) {
    if (key.ends_with(".png")) escapedKey = key;
  }
  std::string escaped = escapedKey;
  // The search starts after the last slash, so a letter of the file name is escaped and the
  // folders stay as they are.
  const std::size_t letter = escaped.find_first_of(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", escaped.rfind('/') + 1);
  ASSERT_NE(letter, std::string::npos);
  // Room for "%", two hex digits and the closing zero: "f" becomes "%66".
  char escape[4];
  std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(escaped[letter]));
  escaped.replace(letter, 1, escape);

  std::string missingScript = "/assets/not-a-record-0.js";
  std::string missingSvg = "/assets/images/not-a-record-0.svg";
  // The fallback cases below hold only if these names are really absent from the build.
  ASSERT_FALSE(has(missingScript) || has(missingSvg));

  struct Case {
    std::string path;
    std::string body;
    std::string type;
  };
  const std::string escapedType = escapedKey.ends_with(".png") ? "image/png" : "text/javascript";
  const Case cases[] = {
      {"/", document_, "text/html"},
      {"", document_, "text/html"},
      {"/preference", document_, "text/html"},
      {"/preference/", document_, "text/html"},
      {mainScript_ + "?v=3&x=%2F#frag", script, "text/javascript"},
      {"/INDEX.HTML", document_, "text/html"},
      {missingScript, document_, "text/html"},
      {missingSvg, document_, "image/svg+xml"},
      {escaped, text_of(*provider_.lookup(escapedKey)), escapedType},
  };
  for (const Case& c : cases) {
    const AssetResponse r = serve(c.path);
    EXPECT_EQ(r.status, 200) << c.path;
    // Comparing inside EXPECT_TRUE makes a failure print the path rather than two whole files.
    EXPECT_TRUE(text_of(r.body) == c.body) << c.path;
    EXPECT_EQ(r.contentType, c.type) << c.path;
    // Stops the test here on a wrong count, because the next lines index the first header.
    ASSERT_EQ(r.headers.size(), 1u) << c.path;
    EXPECT_EQ(r.headers[0].first, "Access-Control-Allow-Origin");
    EXPECT_EQ(r.headers[0].second, kLocalOrigin);
  }
  if (has("/assets/images/favicon.png")) {
    EXPECT_EQ(serve("/assets/images/favicon.png").contentType, "image/png");
  }
}

// Computes the expected source of each script from its decoded bytes, then matches the manifest's
// hashes against them. The map is keyed by source, so this relies on no two scripts having the
// same bytes.
TEST_F(EmbeddedManifest, OneHashSourcePerScriptByFileNameIgnoringCase) {
  std::map<std::string, std::string> scriptBySource;
  for (const std::string& key : keys_) {
    if (key.ends_with(".js")) scriptBySource[csp_source(*provider_.lookup(key))] = key;
  }
  const auto hashes = provider_.manifest().globalHashes;
  ASSERT_EQ(hashes.size(), scriptBySource.size());
  std::vector<std::string> names;
  for (const CspHashRecord& hash : hashes) {
    EXPECT_EQ(hash.kind, CspHashKind::Script);
    // 8 characters for the opening quote and "sha256-", 44 of base64 and the closing quote make
    // 53.
    EXPECT_EQ(hash.sourceLength, 53u);
    const auto script = scriptBySource.find(std::string(hash.sourceView()));
    ASSERT_NE(script, scriptBySource.end()) << hash.sourceView();
    names.push_back(script->second.substr(script->second.rfind('/') + 1));
    scriptBySource.erase(script);  // each script exactly once
  }
  // Lowercase comparison puts "a.js" before "B.js", where plain byte order would reverse them.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
    return lower(a) < lower(b);
  }));
  // With no page entries in the manifest, a page gets just the global hashes.
  EXPECT_EQ(provider_.scriptHashesFor("/index.html").size(), hashes.size());
  EXPECT_TRUE(provider_.manifest().pageHashes.entries.empty());
}

}  // namespace
}  // namespace purrbox::shell
