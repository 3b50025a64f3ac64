// The engine saves to disk and opens windows of its own from its context menu ("Save Image As",
// "Open Image in New Window"), and downloads what a page cannot show. The program has neither
// downloads nor more windows than its two: those menu items are taken out, and every download the
// engine starts is cancelled before anything is written, so no file of the user's is ever
// replaced or deleted. The copy items stay. The cat window's page shows its own menu instead.
#pragma once

#include <webkit2/webkit2.h>

namespace purrbox::shell {

// Once per web context: every download is cancelled as it starts (and said on standard error).
void refuse_downloads(WebKitWebContext* context);

// Once per view: its context menu without the download and new-window items. Also adds the test
// op {"op":"engine_menus"} -> {"ok":true,"menus":[[{"label", "action"}, ...], ...]}: the engine's
// context menus on screen, item by item (separators as "-").
void trim_context_menu(WebKitWebView* view);

// A response the engine would download instead of showing: ignored. True when it decided.
bool refuse_download_response(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

}  // namespace purrbox::shell
