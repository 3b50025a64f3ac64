#pragma once
// Answers a web view's request to the local origin from the embedded assets. Pure: no GTK, no I/O.
//
// In the custom-scheme handler:
//   AssetResponse r = serve_asset(provider, webkit_uri_scheme_request_get_uri(req), kLocalOrigin);
//   // status r.status, content type r.contentType (also send it as a "Content-Type" header),
//   // every pair of r.headers as a header, r.body as the body.
// Any path of the single-page app gets the document, so "/preference" serves "/index.html".

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/assets/asset_provider.h"

namespace purrbox::shell {

// Scheme and host of the shell's local origin.
inline constexpr std::string_view kLocalOrigin = "purrbox://localhost";

struct AssetResponse {
  int status = 0;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

// Cuts at "?"/"#", strips the local origin and one trailing "/", percent-decodes (a bad escape
// stays, invalid UTF-8 becomes U+FFFD); "index.html" for an empty path, else one leading "/" goes.
std::string asset_path_from_url(std::string_view url);

// "/" followed by the parts of `path`, split at "/" and "\", joined with single "/".
std::string asset_key_for_path(std::string_view path);

// By signature (never for paths ending in ".svg"), else by the path's last "."-separated part.
std::string asset_content_type(std::string_view path, std::span<const std::uint8_t> body);

// The whole answer: the asset, its fallbacks (path.html, path/index.html, index.html), or 500
// "asset not found: <path>". A 200 answer allows `origin` by Access-Control-Allow-Origin.
AssetResponse serve_asset(const AssetProvider& provider, std::string_view url,
                          std::string_view origin);

}  // namespace purrbox::shell
