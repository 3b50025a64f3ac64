// Bridge round trip: 1,000 sequential invoke calls of a cheap granted command from the cat page
// in the real shell, against a bare script-message echo in the same web view in the same run.
// The ratio is the median of the rounds' ratios. BRIDGE_BENCH_ROUNDS sets the number of rounds
// (default 7).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"

using namespace purrbox::bench;

namespace {

constexpr int kCalls = 1000;

// Each round makes 1,000 bridge calls and 1,000 echo calls in alternating blocks of 50 (each call
// awaited before the next), so both see the same load on a busy machine.
const char* kScript = R"JS(
const shell = window.__PURRBOX_SHELL__;
const echo = window.webkit.messageHandlers['purrbox-echo'];
const N = __N__, ROUNDS = __R__, BLOCK = 50;
const cmd = 'plugin:app|version';
const text = JSON.stringify({ cmd, args: {} });
const v = await shell.invoke(cmd);
if (v !== '0.6.0') throw new Error('version answered ' + JSON.stringify(v));
const e = await echo.postMessage(text);
if (e !== text) throw new Error('echo answered ' + JSON.stringify(e));
const bridge = () => shell.invoke(cmd);
const bare = () => echo.postMessage(text);
const time = async (call, n) => {
  const t = performance.now();
  for (let i = 0; i < n; i++) await call();
  return performance.now() - t;
};
await time(bridge, N);
await time(bare, N);
const out = { bridge: [], echo: [] };
for (let r = 0; r < ROUNDS; r++) {
  let b = 0, x = 0;
  for (let j = 0; j < N / BLOCK; j++) {
    if ((j + r) % 2) {
      x += await time(bare, BLOCK);
      b += await time(bridge, BLOCK);
    } else {
      b += await time(bridge, BLOCK);
      x += await time(bare, BLOCK);
    }
  }
  out.bridge.push(b);
  out.echo.push(x);
}
return out;
)JS";

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

void print_row(const char* name, const std::vector<double>& v) {
  std::printf("%-7s", name);
  for (double x : v) std::printf(" %8.1f", x);
  std::printf("   median %7.1f ms, %.3f ms/call\n", median(v), median(v) / kCalls);
}

}  // namespace

int main() {
  if (!have_display()) {
    std::fprintf(stderr, "no DISPLAY: run under scripts/with-display.sh\n");
    return 2;
  }
  int rounds = 7;
  if (const char* r = std::getenv("BRIDGE_BENCH_ROUNDS"); r && std::atoi(r) > 0) rounds = std::atoi(r);

  Program app(ECHO_HOST_EXE);
  const std::string ready =
      "return document.readyState === 'complete' && typeof window.__PURRBOX_SHELL__ === 'object' && "
      "!!document.querySelector('[data-testid=desktop-cat-page]')";
  if (!app.wait_true("main", ready, 30s)) {
    std::fprintf(stderr, "the cat page did not come up\n%s\n", app.stderr_text().c_str());
    return 1;
  }
  std::this_thread::sleep_for(1s);

  std::string script = replace_all(replace_all(kScript, "__N__", std::to_string(kCalls)), "__R__", std::to_string(rounds));
  json r = app.eval("main", script);
  if (!r.value("ok", false)) {
    std::fprintf(stderr, "benchmark script failed: %s\n", r.dump().c_str());
    return 1;
  }
  std::vector<double> bridge = r["value"]["bridge"].get<std::vector<double>>();
  std::vector<double> echo = r["value"]["echo"].get<std::vector<double>>();

  std::printf("%d sequential calls of each kind per round (alternating blocks of 50), %d rounds, page-side totals in ms\n",
              kCalls, rounds);
  std::printf("bridge: invoke(\"plugin:app|version\") through the isolated-world relay and the command check\n");
  std::printf("echo:   postMessage to a bare handler that answers with its text, same web view\n");
  print_row("bridge", bridge);
  print_row("echo", echo);
  std::vector<double> ratios;
  std::printf("%-7s", "ratio");
  for (size_t i = 0; i < bridge.size() && i < echo.size(); ++i) {
    ratios.push_back(bridge[i] / echo[i]);
    std::printf(" %8.2f", ratios.back());
  }
  std::printf("\n");
  std::printf("ratio: %.2f\n", median(ratios));
  return 0;
}
