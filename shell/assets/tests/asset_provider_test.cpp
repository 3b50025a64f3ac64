/*
 * Checks the asset provider, the perfect-hash table and the ordering of script hashes. The
 * provider tests mostly fill a ManifestBuilder, hand the built manifest to an AssetProvider and
 * compare what it returns with the original content. A manifest refers to its data without owning
 * it, so each builder is declared before its provider and goes out of scope after it. The table
 * tests call the hash functions directly.
 */
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "shell/assets/asset_provider.h"
#include "shell/assets/tests/test_manifest.h"

namespace purrbox::shell {
namespace {

using testing::brotli;
using testing::ManifestBuilder;
using testing::text_of;

// The standard fixes the sequence of mt19937, so a seed gives the same text on every run. The cast
// keeps the low byte of each number, so zero bytes and invalid UTF-8 can occur.
std::string pseudo_random_text(std::size_t size, unsigned seed) {
  std::mt19937 gen(seed);
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(gen());
  return text;
}

// A hash probe can land on a stored record for an unknown key, so rejecting the near misses here
// rests on comparing the full key.
TEST(AssetProviderLookup, FindsExactKeysOnly) {
  ManifestBuilder builder;
  builder.file("/index.html", "<!doctype html>doc").file("/assets/a.js", "a()").file("/A.js", "A()");
  AssetProvider provider(builder.build());

  struct Case {
    const char* key;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"/index.html", "<!doctype html>doc"},
      {"/assets/a.js", "a()"},
      {"/A.js", "A()"},
      {"/a.js", std::nullopt},          // case matters
      {"/INDEX.HTML", std::nullopt},
      {"/index.htm", std::nullopt},     // prefix of a key
      {"/index.html/", std::nullopt},   // key plus one byte
      {"index.html", std::nullopt},     // no normalisation at look-up
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = provider.lookup(c.key);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.key;
    if (got) {
      EXPECT_EQ(text_of(*got), *c.expected) << c.key;
    }
  }
}

TEST(AssetProviderLookup, DecodesStreamsLongerThanItsBuffers) {
  // Several 4,096-byte rounds on both sides: an incompressible file (input-bound) and a very
  // compressible one (output-bound).
  const std::string noise = pseudo_random_text(100'003, 1);
  // The size is no multiple of 4,096: 1,000,001 bytes are 244 full buffers and 577 bytes more, so
  // a partly filled last buffer has to be kept too.
  const std::string repetitive(1'000'001, 'x');
  std::string mixed;
  for (int i = 0; i < 2000; ++i) mixed += "chunk " + std::to_string(i * 7919 % 1013) + ";";
  ManifestBuilder builder;
  builder.file("/noise.bin", noise).file("/x.txt", repetitive).file("/mixed.js", mixed)
      .file("/empty.txt", "");
  AssetProvider provider(builder.build());

  EXPECT_EQ(text_of(*provider.lookup("/noise.bin")), noise);
  EXPECT_EQ(text_of(*provider.lookup("/x.txt")), repetitive);
  EXPECT_EQ(text_of(*provider.lookup("/mixed.js")), mixed);
  // An empty file is still found: the result holds a vector with no bytes, which differs from
  // std::nullopt.
  const auto empty = provider.lookup("/empty.txt");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST(AssetProviderLookup, DamagedStreamsAreNotFound) {
  const std::string content = pseudo_random_text(20'000, 2) + std::string(20'000, 'y');
  const std::vector<std::uint8_t> good = brotli(content);
  ASSERT_GT(good.size(), 100u);

  // Brotli carries no checksum: a changed literal byte decodes to other bytes, so the damage
  // that can be caught is damage to the stream's structure, here a meta-block header.
  std::vector<std::uint8_t> flipped = good;
  flipped[3] ^= 0x5A;
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0x00);
  const std::string plain = "<!doctype html> stored without compression";

  struct Case {
    const char* name;
    std::vector<std::uint8_t> stored;
  };
  const Case cases[] = {
      {"truncated by one byte", {good.begin(), good.end() - 1}},
      {"truncated to half", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}},
      {"header byte changed", flipped},
      {"stray byte after the stream", trailing},
      {"no bytes", {}},
      {"not brotli at all", {plain.begin(), plain.end()}},
  };
  for (const Case& c : cases) {
    ManifestBuilder builder;
    // The intact record sits in the same manifest, which shows that a damaged neighbour does not
    // spoil other lookups.
    builder.stored("/bad.js", c.stored).stored("/good.js", good);
    AssetProvider provider(builder.build());
    EXPECT_FALSE(provider.lookup("/bad.js").has_value()) << c.name;
    const auto intact = provider.lookup("/good.js");
    ASSERT_TRUE(intact.has_value()) << c.name;
    EXPECT_EQ(text_of(*intact), content) << c.name;
  }
}

// All spans of a default manifest are empty. In that case perfect_hash_probe returns kEmptySlot
// before the slot count can serve as a divisor.
TEST(AssetProviderLookup, EmptyIndexFindsNothing) {
  AssetProvider provider(AssetManifest{});
  provider.prepare();
  EXPECT_FALSE(provider.lookup("/index.html").has_value());
  EXPECT_FALSE(provider.lookup("").has_value());
  EXPECT_TRUE(provider.enumerate().empty());
  EXPECT_TRUE(provider.scriptHashesFor("/index.html").empty());
}

TEST(AssetProviderLookup, EveryCallDecodesIntoItsOwnBuffer) {
  ManifestBuilder builder;
  builder.file("/index.html", "document");
  AssetProvider provider(builder.build());
  auto first = provider.lookup("/index.html");
  ASSERT_TRUE(first);
  (*first)[0] = 'X';
  // The first buffer now reads "Xocument"; a shared or cached buffer would show that change here.
  EXPECT_EQ(text_of(*provider.lookup("/index.html")), "document");
}

TEST(AssetProviderLookup, ParallelLookupsAgree) {
  const std::string big = pseudo_random_text(300'000, 3) + std::string(300'000, 'z');
  ManifestBuilder builder;
  builder.file("/big.bin", big).file("/small.txt", "small");
  AssetProvider provider(builder.build());
  std::vector<std::thread> threads;
  // One counter per thread, allocated up front: the threads write to separate elements without a
  // lock, and the values are read only after every join.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        // The parity of i + t makes threads with neighbouring numbers ask for different keys in
        // the same round.
        const auto key = (i + t) % 2 ? "/big.bin" : "/small.txt";
        const auto got = provider.lookup(key);
        if (!got || text_of(*got) != ((i + t) % 2 ? big : std::string("small"))) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

TEST(AssetProviderEnumerate, GivesStoredBytesInRecordOrder) {
  ManifestBuilder builder;
  // The files are added out of alphabetical order, so a sorted result would fail.
  builder.file("/b.txt", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb").file("/a.txt", "a");
  const AssetManifest manifest = builder.build();
  AssetProvider provider(manifest);
  const auto all = provider.enumerate();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].first, "/b.txt");
  EXPECT_EQ(all[1].first, "/a.txt");
  EXPECT_EQ(all[0].second.data(), manifest.assetIndex.records[0].data);  // not decoded, not copied
  EXPECT_EQ(all[0].second.size(), manifest.assetIndex.records[0].dataLength);
}

// Hashes of both kinds come back, the Style entry beside the others, and a page without an entry
// of its own gets the global ones alone.
TEST(AssetProviderHashes, GlobalThenPageEntries) {
  ManifestBuilder builder;
  builder.file("/index.html", "doc")
      .globalHash("'sha256-one'")
      .globalHash("'sha256-two'", CspHashKind::Style)
      .pageHash("/index.html", "'sha256-page'");
  AssetProvider provider(builder.build());

  auto sources = [](const std::vector<CspHashRecord>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.emplace_back(r.sourceView());
    return out;
  };
  EXPECT_EQ(sources(provider.scriptHashesFor("/index.html")),
            (std::vector<std::string>{"'sha256-one'", "'sha256-two'", "'sha256-page'"}));
  EXPECT_EQ(sources(provider.scriptHashesFor("/other.html")),
            (std::vector<std::string>{"'sha256-one'", "'sha256-two'"}));
  EXPECT_EQ(provider.scriptHashesFor("/other.html")[1].kind, CspHashKind::Style);
}

TEST(PerfectHashTable, FindsEveryKeyOfLargeSetsAndNothingElse) {
  for (std::size_t n : {1u, 2u, 44u, 1000u, 20000u}) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i) keys.push_back("/assets/file-" + std::to_string(i * 31) + ".js");
    // The views point into the strings of keys, so keys must be complete first: a reallocation
    // would leave them dangling.
    std::vector<std::string_view> views(keys.begin(), keys.end());
    const auto built = build_perfect_hash(views);
    ASSERT_TRUE(built) << n;
    const PerfectHashTable table{built->seed, built->pilots, built->slots};
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(perfect_hash_probe(table, keys[i]), i) << n << " " << keys[i];
    }
    for (std::size_t i = 0; i < 200; ++i) {
      const std::string other = "/assets/other-" + std::to_string(i) + ".js";
      const std::uint32_t probe = perfect_hash_probe(table, other);
      // A key outside the set may still reach an occupied slot. The probe alone does not prove
      // membership, which is why a caller compares the key.
      if (probe != kEmptySlot) {
        EXPECT_NE(keys[probe], other);
      }
    }
  }
}

// Equal keys have equal hashes under each seed and so share a slot whatever the pilot; no table
// can tell them apart. An empty set is valid and gives a table in which nothing is found.
TEST(PerfectHashTable, RejectsRepeatedKeys) {
  EXPECT_FALSE(build_perfect_hash({"/a", "/b", "/a"}).has_value());
  const auto empty = build_perfect_hash({});
  ASSERT_TRUE(empty);
  EXPECT_EQ(perfect_hash_probe({empty->seed, empty->pilots, empty->slots}, "/a"), kEmptySlot);
}

}  // namespace
}  // namespace purrbox::shell

namespace purrbox::shell {
namespace {

// The result holds indices into keys, here 10, 5, 4, 2, 9, 6, 3, 1; entries other than .js are
// left out. "/z/Admin-A.js" comes first because the directory is ignored, and "admin-C" precedes
// "AuthLayout-D" because case is: by byte value "A" would sort before "a".
TEST(ScriptHashOrder, ScriptsByFileNameIgnoringCase) {
  const std::vector<std::string_view> keys = {
      "/index.html",          "/assets/window-B.js", "/assets/dashboard-S.js", "/assets/index-De.js",
      "/assets/AuthLayout-D.js", "/assets/admin-C.js", "/assets/index-DD.js", "/assets/a.css",
      "/assets/x.json",       "/assets/index-1N.js", "/z/Admin-A.js"};
  std::vector<std::string_view> ordered;
  for (std::size_t i : script_hash_order(keys)) ordered.push_back(keys[i]);
  EXPECT_EQ(ordered, (std::vector<std::string_view>{
                         "/z/Admin-A.js", "/assets/admin-C.js", "/assets/AuthLayout-D.js",
                         "/assets/dashboard-S.js", "/assets/index-1N.js", "/assets/index-DD.js",
                         "/assets/index-De.js", "/assets/window-B.js"}));
}

}  // namespace
}  // namespace purrbox::shell
