/*
 * Turns a web-view request URL into a response built from the embedded assets. The URL becomes a
 * readable path, the path becomes a table key, and up to four keys are tried in turn until one
 * yields decoded bytes. The content type comes from the first bytes of the body where they are
 * recognised, otherwise from the extension of the requested path. The helpers keep no state
 * between calls.
 */
#include "shell/assets/asset_serving.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace purrbox::shell {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two more characters: in "%41" i + 2 is 2 and the size is 3, so it decodes to
    // 4 * 16 + 1 = 65, "A". In "%4" or "%zz" the "%" is copied as it stands. Decoding is
    // single-pass, so "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Keeps well-formed UTF-8 and puts U+FFFD in place of each maximal ill-formed subpart.
std::string replace_invalid_utf8(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    std::size_t length = 0;
    // The limits set below shut out overlong forms after 0xE0 and 0xF0, surrogates after 0xED and
    // values above U+10FFFF after 0xF4.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the first continuation byte
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t good = 1;
    while (good < length && i + good < bytes.size()) {
      const auto c = static_cast<unsigned char>(bytes[i + good]);
      const unsigned char lo = good == 1 ? low : 0x80;
      const unsigned char hi = good == 1 ? high : 0xBF;
      if (c < lo || c > hi) break;
      ++good;
    }
    if (good == length) {
      out.append(bytes.substr(i, length));
    } else {
      out += kReplacement;
    }
    // Only the accepted bytes are consumed, at least the lead byte, so the loop advances and an
    // offending byte is read afresh. E2 82 41 gives one U+FFFD and then "A"; ED A0 80 gives three,
    // since A0 exceeds 0x9F and neither it nor 80 can lead.
    i += good;
  }
  return out;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The size check comes first, so a body that is too short is a mismatch and memcmp stays in
// bounds.
bool starts_with_at(std::span<const std::uint8_t> body, std::size_t offset, std::string_view magic) {
  return body.size() >= offset + magic.size() &&
         std::memcmp(body.data() + offset, magic.data(), magic.size()) == 0;
}

// Folds ASCII letters only, whatever the locale; the openings compared with its result must
// therefore be in upper case.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The tag openings that mark an HTML document (after white space, any case, followed by a space
// or ">").
bool looks_like_html(std::span<const std::uint8_t> body) {
  static constexpr std::array<std::string_view, 17> kOpenings = {
      "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1",    "<DIV", "<FONT", "<TABLE",
      "<A",             "<STYLE", "<TITLE", "<B",     "<BODY",   "<BR", "<P",   "<!--"};
  std::size_t start = 0;
  if (starts_with_at(body, 0, "\xEF\xBB\xBF")) start = 3;
  while (start < body.size() && (body[start] == ' ' || body[start] == '\t' || body[start] == '\n' ||
                                 body[start] == '\r' || body[start] == '\f')) {
    ++start;
  }
  for (std::string_view opening : kOpenings) {
    // The extra byte is required because it is read below, so a body that is exactly "<!--" does
    // not match.
    if (body.size() < start + opening.size() + 1) continue;
    bool same = true;
    for (std::size_t k = 0; k < opening.size() && same; ++k) {
      same = ascii_upper(static_cast<char>(body[start + k])) == opening[k];
    }
    if (!same) continue;
    const std::uint8_t after = body[start + opening.size()];
    // The following byte separates short names from longer ones: "<BODY>" fails "<B" because "O"
    // follows, and matches later as "<BODY". A comment opening accepts whatever byte follows.
    if (opening == "<!--" || after == ' ' || after == '>') return true;
  }
  return false;
}

struct Signature {
  std::size_t offset;
  std::string_view magic;
  std::string_view type;
};

using namespace std::string_view_literals;

// The sv suffix keeps zero bytes: as a plain C string the icon signature would have length 0 and
// match every body. Literals such as the one before "7zXZ" are split because a hex escape would
// otherwise take in the hex digit that follows.
constexpr std::array kSignatures = {
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"sv},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"sv},
    Signature{0, "BM"sv, "image/bmp"sv},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"sv},
    Signature{0, "II*\x00"sv, "image/tiff"sv},
    Signature{0, "MM\x00*"sv, "image/tiff"sv},
    Signature{0, "wOFF"sv, "application/font-woff"sv},
    Signature{0, "wOF2"sv, "application/font-woff"sv},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "font/ttf"sv},
    Signature{0, "OTTO"sv, "font/otf"sv},
    Signature{0, "ID3"sv, "audio/mpeg"sv},
    Signature{0, "OggS"sv, "audio/ogg"sv},
    Signature{0, "fLaC"sv, "audio/x-flac"sv},
    Signature{0, "MThd"sv, "audio/midi"sv},
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"sv},
    Signature{0, "%PDF-"sv, "application/pdf"sv},
    Signature{0, "\x1F\x8B\x08"sv, "application/gzip"sv},
    Signature{0, "PK\x03\x04"sv, "application/zip"sv},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"sv},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"sv},
    Signature{0, "BZh"sv, "application/x-bzip2"sv},
    Signature{0, "\xFD" "7zXZ\x00"sv, "application/x-xz"sv},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"sv},
    Signature{0, "\x00" "asm"sv, "application/wasm"sv},
};

// "" when no signature is recognised.
std::string_view sniff_content_type(std::span<const std::uint8_t> body) {
  if (looks_like_html(body)) return "text/html";
  // RIFF is a shared container: bytes 4 to 7 hold a size, and the form type starts at byte 8.
  if (starts_with_at(body, 0, "RIFF")) {
    if (starts_with_at(body, 8, "WEBPVP")) return "image/webp";
    if (starts_with_at(body, 8, "WAVE")) return "audio/x-wav";
    if (starts_with_at(body, 8, "AVI ")) return "video/x-msvideo";
  }
  if (starts_with_at(body, 4, "ftyp")) {
    if (starts_with_at(body, 8, "avif")) return "image/avif";
    if (starts_with_at(body, 8, "heic") || starts_with_at(body, 8, "heix")) return "image/heic";
    if (starts_with_at(body, 8, "qt  ")) return "video/quicktime";
    return "video/mp4";
  }
  for (const Signature& signature : kSignatures) {
    if (starts_with_at(body, signature.offset, signature.magic)) return signature.type;
  }
  return {};
}

std::string_view content_type_by_extension(std::string_view path) {
  // The last dot of the whole path counts: "v1.2/about" yields the extension "2/about", which
  // matches nothing and ends as text/html. The comparison is case-sensitive.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  const std::string_view ext = path.substr(dot + 1);
  struct Entry {
    std::string_view ext;
    std::string_view type;
  };
  static constexpr std::array<Entry, 16> kTable = {{
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  }};
  for (const Entry& entry : kTable) {
    if (entry.ext == ext) return entry.type;
  }
  return "text/html";
}

}  // namespace

// The order matters. The query is cut before decoding, so "%3F" becomes a "?" within the path
// instead of starting a query, and UTF-8 is repaired after decoding, since escapes can produce
// arbitrary bytes. For example "/a%20b/?x=1" becomes "/a%20b/", "/a%20b", "/a b" and finally "a
// b".
std::string asset_path_from_url(std::string_view url) {
  // 1. Query and fragment go.
  url = url.substr(0, url.find_first_of("?#"));
  // 2. Scheme and host of the local origin go.
  if (url.starts_with(kLocalOrigin)) url.remove_prefix(kLocalOrigin.size());
  // 3. One trailing "/".
  if (url.ends_with('/')) url.remove_suffix(1);
  // 4. Percent escapes, then UTF-8 with replacement.
  std::string path = replace_invalid_utf8(percent_decode(url));
  // 5. The document for the empty path, else one leading "/" goes.
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

// Empty parts vanish, so "a//b\c/" becomes "/a/b/c", and a path with no parts becomes "/". The
// parts "." and ".." are kept like any other name.
std::string asset_key_for_path(std::string_view path) {
  std::string key;
  key.reserve(path.size() + 1);
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
    if (end > start) {
      key.push_back('/');
      key.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  if (key.empty()) key = "/";
  return key;
}

std::string asset_content_type(std::string_view path, std::span<const std::uint8_t> body) {
  // An SVG file may open with an XML comment, which the HTML check would take for a web page, so
  // these paths go by extension alone.
  if (!ends_with(path, ".svg")) {
    const std::string_view sniffed = sniff_content_type(body);
    if (!sniffed.empty() && sniffed != "text/plain") return std::string(sniffed);
  }
  return std::string(content_type_by_extension(path));
}

AssetResponse serve_asset(const AssetProvider& provider, std::string_view url,
                          std::string_view origin) {
  const std::string path = asset_path_from_url(url);
  // A record whose stream fails to decode counts as absent, so it too falls through to the next
  // key. For "/preference" the keys are "/preference", "/preference.html",
  // "/preference/index.html" and "/index.html".
  std::optional<std::vector<std::uint8_t>> body = provider.lookup(asset_key_for_path(path));
  if (!body) body = provider.lookup(asset_key_for_path(path + ".html"));
  if (!body) body = provider.lookup(asset_key_for_path(path + "/index.html"));
  if (!body) body = provider.lookup("/index.html");

  AssetResponse response;
  // Unknown paths end at the document, so this branch means that "/index.html" is absent or
  // undecodable as well.
  if (!body) {
    static constexpr std::string_view kPrefix = "asset not found: ";
    response.status = 500;
    response.contentType = "text/plain";
    response.body.assign(kPrefix.begin(), kPrefix.end());
    response.body.insert(response.body.end(), path.begin(), path.end());
    return response;
  }
  response.status = 200;
  // The type follows the requested path, not the key that matched, and must be worked out before
  // the body is moved out below.
  response.contentType = asset_content_type(path, *body);
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  response.body = std::move(*body);
  return response;
}

}  // namespace purrbox::shell
