/*
 * Checks the asset-serving path from URL to response, one step at a time and then as a whole. The
 * first tests feed tables of inputs to the free functions that turn a URL into a path, a path into
 * a record key, and a path plus body into a content type. The later ones build small manifests in
 * memory, wrap them in a provider and call serve_asset, covering exact hits, fallbacks to the
 * document and the error answer when no document can be read. The builder owns the bytes that the
 * manifest refers to, so it has to outlive the provider.
 */
#include <gtest/gtest.h>

#include "shell/assets/asset_serving.h"
#include "shell/assets/tests/test_manifest.h"

namespace purrbox::shell {
namespace {

using testing::bytes_of;
using testing::ManifestBuilder;
using testing::text_of;

// The rows pin the order of the steps: cut at the first "?" or "#", drop the origin and one slash
// at each end, then decode percent escapes in a single pass. In "%%41" the first "%" has no two
// hex digits after it and stays, then "%41" gives "A", so the result is "%A". Invalid UTF-8
// becomes U+FFFD: E2 82 is a valid start cut short and gives one, while in ED A0 80 no byte
// continues a valid start, so each gives its own.
TEST(AssetUrlToPath, StepsInOrder) {
  struct Case {
    const char* url;
    const char* path;
  };
  const Case cases[] = {
      {"purrbox://localhost/", "index.html"},
      {"purrbox://localhost", "index.html"},
      {"", "index.html"},
      {"purrbox://localhost/?tab=1", "index.html"},
      {"purrbox://localhost/index.html", "index.html"},
      {"/assets/a.js", "assets/a.js"},  // no origin in front
      {"purrbox://localhost/preference/", "preference"},
      {"purrbox://localhost/preference//", "preference/"},  // only one trailing "/" goes
      {"purrbox://localhost//index.html", "/index.html"},   // only one leading "/" goes
      {"purrbox://localhost/assets/a.js?v=1#top", "assets/a.js"},
      {"purrbox://localhost/a#b?c", "a"},
      {"purrbox://localhost/a/?x=/", "a"},  // the cut comes before the trailing "/"
      {"purrbox://localhost/%41%62c", "Abc"},
      {"purrbox://localhost/100%", "100%"},
      {"purrbox://localhost/%4", "%4"},
      {"purrbox://localhost/%zz%4g%", "%zz%4g%"},
      {"purrbox://localhost/%%41", "%A"},
      {"purrbox://localhost/a%2Fb%5Cc", "a/b\\c"},
      {"purrbox://localhost/%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
      {"purrbox://localhost/%E7%8C%AB.png", "\xE7\x8C\xAB.png"},
      {"purrbox://localhost/%FFa", "\xEF\xBF\xBD" "a"},
      {"purrbox://localhost/%E2%82x", "\xEF\xBF\xBD" "x"},  // one U+FFFD for a cut sequence
      {"purrbox://localhost/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"purrbox://localhost/%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                // overlong
      {"purrbox://localhost/%F4%90%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(asset_path_from_url(c.url), c.path) << c.url;
}

TEST(AssetUrlToPath, KeyJoinsPartsWithSingleSlashes) {
  struct Case {
    const char* path;
    const char* key;
  };
  const Case cases[] = {
      {"index.html", "/index.html"},
      {"assets\\a.js", "/assets/a.js"},
      {"assets//a.js", "/assets/a.js"},
      {"\\\\x\\", "/x"},
      {"/assets/images/favicon.png", "/assets/images/favicon.png"},
      {"", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(asset_key_for_path(c.path), c.key) << c.path;
}

// The body's signature is tried first and the extension second, with ".svg" exempt from sniffing.
// An HTML tag counts only when its name ends there: "<b>" is HTML, but "<bx>" is not and falls
// back to ".css".
TEST(AssetContentType, SignatureThenExtension) {
  const std::string doc = "<!doctype html><html></html>";
  // The length is explicit because the bytes hold zeros, at which a plain literal would end: 8
  // signature bytes, 4 length bytes and "IHDR" make 16.
  const std::string png = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
  struct Case {
    const char* path;
    std::string body;
    const char* type;
  };
  const Case cases[] = {
      {"index.html", doc, "text/html"},
      {"preference", doc, "text/html"},
      {"assets/missing.js", doc, "text/html"},       // the signature wins over ".js"
      {"assets/missing.svg", doc, "image/svg+xml"},  // ".svg" is never sniffed
      {"assets/logo.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml"},
      {"a.txt", png, "image/png"},
      {"favicon.png", png, "image/png"},
      {"cat.gif", "GIF89a\x01\x00", "image/gif"},
      {"tree.webp", std::string("RIFF\0\0\0\0WEBPVP8 ", 16), "image/webp"},
      {"font.woff2", "wOF2\0\1\0\0", "application/font-woff"},
      {"x.html", " \r\n<HTML lang=en>", "text/html"},
      {"x.css", "<bx>", "text/css"},  // no HTML start: by extension
      {"x.css", "<b>bold</b>", "text/html"},
      {"assets/a.js", "import{a as b}from\"./c.js\";", "text/javascript"},
      {"a.mjs", "export{}", "text/javascript"},
      {"a.css", "body{}", "text/css"},
      {"a.less", "x", "text/css"},
      {"a.sass", "x", "text/css"},
      {"a.styl", "x", "text/css"},
      {"a.csv", "a,b", "text/csv"},
      {"a.ico", "x", "image/vnd.microsoft.icon"},
      {"a.json", "{}", "application/json"},
      {"a.jsonld", "{}", "application/ld+json"},
      {"a.mp4", "x", "video/mp4"},
      {"a.bin", "x", "application/octet-stream"},
      {"a.rtf", "x", "application/rtf"},
      {"a.txt", "x", "text/plain"},
      {"a.woff2", "not a font", "text/html"},  // unknown extension
      {"no-extension", "plain", "text/html"},
      {"a.d/readme", "plain", "text/html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(asset_content_type(c.path, bytes_of(c.body)), c.type) << c.path << " " << c.body;
  }
}

// Fixture with a readable document, two more pages, a script, a picture with a non-ASCII name and
// one script whose stored bytes are not a proper stream.
class AssetServing : public ::testing::Test {
 protected:
  static constexpr std::string_view kDoc = "<!doctype html><title>doc</title>";
  AssetServing() {
    builder_.file("/index.html", kDoc)
        .file("/about.html", "<!doctype html>about")
        .file("/docs/index.html", "<!doctype html>docs")
        .file("/assets/a.js", "console.log(1)")
        .stored("/assets/broken.js", {0x1b, 0x03, 0x00, 0xf8})
        .file("/assets/\xE7\x8C\xAB.png", "\x89PNG\r\n\x1A\n");
    // The provider is created only now, since the manifest has to be built after the last file is
    // added.
    provider_.emplace(builder_.build());
  }
  AssetResponse serve(std::string_view url) { return serve_asset(*provider_, url, kLocalOrigin); }

  // Declared before the provider so that it is destroyed after it; the provider's manifest points
  // into this object.
  ManifestBuilder builder_;
  std::optional<AssetProvider> provider_;
};

// A missing key is tried as path.html, then path/index.html, and then the document answers, still
// with status 200. The type follows the requested path together with the bytes sent: the document
// served for broken.js is sniffed as HTML, while for gone.svg the extension keeps it
// image/svg+xml.
TEST_F(AssetServing, AnswersWithAssetsAndFallbacks) {
  struct Case {
    const char* url;
    std::string body;
    const char* type;
  };
  const Case cases[] = {
      {"purrbox://localhost/", std::string(kDoc), "text/html"},
      {"purrbox://localhost/about", "<!doctype html>about", "text/html"},  // path.html
      {"purrbox://localhost/docs/", "<!doctype html>docs", "text/html"},   // path/index.html
      {"purrbox://localhost/preference", std::string(kDoc), "text/html"},  // the document
      {"purrbox://localhost/assets\\a.js?x=1#y", "console.log(1)", "text/javascript"},
      {"purrbox://localhost/assets/%E7%8C%AB.png", "\x89PNG\r\n\x1A\n", "image/png"},
      {"purrbox://localhost/assets/broken.js", std::string(kDoc), "text/html"},  // damaged
      {"purrbox://localhost/assets/gone.svg", std::string(kDoc), "image/svg+xml"},
  };
  for (const Case& c : cases) {
    const AssetResponse r = serve(c.url);
    EXPECT_EQ(r.status, 200) << c.url;
    EXPECT_EQ(text_of(r.body), c.body) << c.url;
    EXPECT_EQ(r.contentType, c.type) << c.url;
    // Comparing the whole list also rules out extra headers.
    EXPECT_EQ(r.headers, (std::vector<std::pair<std::string, std::string>>{
                             {"Access-Control-Allow-Origin", "purrbox://localhost"}}))
        << c.url;
  }
}

// With no readable document there is nothing left to fall back to, so the answer is a 500 in plain
// text without the origin header. The message holds the decoded path, not the URL:
// "nothing/%41here/?q" is reported as "nothing/Ahere".
TEST(AssetServingWithoutDocument, AnswersServerErrorWithThePath) {
  ManifestBuilder builder;
  builder.file("/assets/a.js", "a").stored("/index.html", {0xff, 0xff});  // document damaged
  const AssetProvider damaged(builder.build());
  const AssetProvider empty(AssetManifest{});

  struct Case {
    const AssetProvider* provider;
    const char* url;
    const char* body;
  };
  const Case cases[] = {
      {&empty, "purrbox://localhost/", "asset not found: index.html"},
      {&empty, "purrbox://localhost/nothing/%41here/?q", "asset not found: nothing/Ahere"},
      {&damaged, "purrbox://localhost/preference", "asset not found: preference"},
  };
  for (const Case& c : cases) {
    const AssetResponse r = serve_asset(*c.provider, c.url, kLocalOrigin);
    EXPECT_EQ(r.status, 500) << c.url;
    EXPECT_EQ(r.contentType, "text/plain") << c.url;
    EXPECT_EQ(text_of(r.body), c.body) << c.url;
    EXPECT_TRUE(r.headers.empty()) << c.url;
  }
  // A damaged document does not affect a record that decodes by itself.
  EXPECT_EQ(serve_asset(damaged, "purrbox://localhost/assets/a.js", kLocalOrigin).status, 200);
}

}  // namespace
}  // namespace purrbox::shell
