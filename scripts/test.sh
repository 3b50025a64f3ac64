#!/usr/bin/env bash
# Sets up, builds and runs every test: native unit and end-to-end tests (ctest, under a private
# X display and session bus), front-end unit tests (Vitest) and page tests (Playwright + Chromium).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# The web app talks to the origin compiled into it; the end-to-end tests start their own fake
# back end there, so nothing else may hold it.
api_base=$(cat "$BUILD_DIR/frontend/api-base.txt" 2>/dev/null || echo "http://127.0.0.1:8787")
port=${api_base##*:}
port=${port%/}
if [[ "$api_base" == http://127.0.0.1:* ]] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "port $port is in use: stop the demo back end or whatever holds it" >&2
  exit 1
fi
bash scripts/setup.sh
status=0
echo "== front-end type check"
(cd frontend && npx tsc -b) || status=1
echo "== front-end unit tests"
(cd frontend && npx vitest run) || status=1
echo "== page tests"
(cd frontend && node tests/e2e/run.mjs) || status=1
echo "== native tests"
bash scripts/with-display.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j4 || status=1
echo "== fuzzers (clang, AddressSanitizer, ${FUZZ_SECONDS:=45} s each)"
FUZZ_DIR=${FUZZ_BUILD_DIR:-$BUILD_DIR/fuzz}
if [ ! -f "$FUZZ_DIR/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPURRBOX_FUZZ=ON \
    -DPURRBOX_BUILD_FRONTEND=OFF -DPURRBOX_ASSET_QUALITY=5 >/dev/null || status=1
fi
if cmake --build "$FUZZ_DIR" --target fuzzers -j"$(nproc)"; then
  for fuzzer in "$FUZZ_DIR"/fuzzers/*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus="$FUZZ_DIR/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -f "$fuzzer.seeds" ] && seeds=("$(cat "$fuzzer.seeds")")
    if "$fuzzer" -max_total_time="$FUZZ_SECONDS" -timeout=20 -rss_limit_mb=4096 \
         "$corpus" "${seeds[@]}" >"$FUZZ_DIR/$name.log" 2>&1; then
      echo "$name: $(grep -E '^Done [0-9]+ runs' "$FUZZ_DIR/$name.log" || echo done)"
    else
      echo "$name FAILED (log: $FUZZ_DIR/$name.log)"; tail -n 40 "$FUZZ_DIR/$name.log"; status=1
    fi
  done
else
  status=1
fi
exit $status
