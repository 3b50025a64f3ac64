// A market of many cats, as the end-to-end test and the benchmark drive it in the real program:
// the cats seeded into the fake back end (their pictures served by a picture server of the
// caller's own, or the fake back end's 320 × 320 ones), and the preference page's market scrolled
// through half a view at a time, each step until the cards in view have drawn their pictures.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <string>

#include "src/tests/fake_backend.h"

namespace purrbox::testing {

// Seeds `count` market cats of the test world's maker; their pictures come from `picture_origin`
// when given. "" when done, else the control API's status line.
inline std::string seed_market(int count, const std::string& picture_origin = "") {
  nlohmann::json cats = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    nlohmann::json cat = {{"name", "大图" + std::to_string(i + 1)}, {"owner", "maker@purrbox.test"}, {"in_market", true}};
    if (!picture_origin.empty()) cat["pictureOrigin"] = picture_origin;
    cats.push_back(cat);
  }
  const std::string status = local_post_status_line(kAppServerPort, "/__control/seed", nlohmann::json{{"cats", cats}}.dump());
  return status.find(" 200") != std::string::npos ? "" : "the market was not seeded: " + status;
}

// The preference page's "市场" chosen from its sidebar (a page body).
inline const char* kOpenMarket = R"JS(
  [...document.querySelectorAll('nav button')].find((b) => b.textContent.trim() === '市场').click();
  const until = Date.now() + 30000;
  while (Date.now() < until && !document.querySelector('[data-testid="cat-list"] [data-cat-id]'))
    await new Promise((r) => setTimeout(r, 50));
  return !!document.querySelector('[data-testid="cat-list"] [data-cat-id]');)JS";

// One step (a page body): waits until the cards within the list's view have drawn (30 s at most),
// tells which did and which failed, whether the list is at its end with every page in, then
// scrolls half a view on.
inline const char* kMarketScrollStep = R"JS(
  const list = document.querySelector('[data-testid="cat-list"]');
  const view = list.getBoundingClientRect();
  const inView = () => [...list.querySelectorAll('[data-cat-id]')].filter((card) => {
    const box = card.getBoundingClientRect();
    return box.bottom > view.top && box.top < view.bottom;
  });
  const drawn = (card) => !!card.querySelector('canvas[role="img"]')?.width ||
    !!card.querySelector('img')?.complete || !!card.querySelector('[data-testid="cat-no-picture"], [role="img"]:not(canvas)');
  const until = Date.now() + 30000;
  while (Date.now() < until && !inView().every(drawn)) await new Promise((r) => setTimeout(r, 50));
  const cards = [...list.querySelectorAll('[data-cat-id]')];
  const shown = inView().filter((c) => c.querySelector('canvas[role="img"]')?.width || c.querySelector('img')?.naturalWidth)
    .map((c) => c.dataset.catId);
  const failed = cards.filter((c) => c.querySelector('[role="img"]:not(canvas)')).map((c) => c.dataset.catId);
  const end = !document.querySelector('[data-testid="cat-list-footer"]') &&
    list.scrollTop + list.clientHeight >= list.scrollHeight - 2;
  list.scrollTop += list.clientHeight / 2;
  return { shown, failed, cards: cards.length, end };)JS";

struct MarketScroll {
  int cards = 0;                 // in the list at its end
  std::set<std::string> shown;   // cats whose picture was drawn while their card was in view
  std::set<std::string> failed;  // cats whose card showed the failed-picture box
  bool end = false;              // the end reached with every page in
  nlohmann::json last;           // the last step's answer
};

// Scrolls the market to its end; `run` runs a page body in the preference window.
inline MarketScroll scroll_market(const std::function<nlohmann::json(const std::string&)>& run) {
  MarketScroll out;
  for (int i = 0; i < 400 && !out.end; ++i) {
    out.last = run(kMarketScrollStep);
    if (!out.last.is_object()) break;
    for (const auto& id : out.last["shown"]) out.shown.insert(id.get<std::string>());
    for (const auto& id : out.last["failed"]) out.failed.insert(id.get<std::string>());
    out.cards = out.last.value("cards", 0);
    out.end = out.last.value("end", false);
  }
  return out;
}

}  // namespace purrbox::testing
