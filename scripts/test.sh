#!/usr/bin/env bash
# Sets up, builds and runs every test: native unit and end-to-end tests (ctest, under a private
# X display and session bus), front-end unit tests (Vitest) and page tests (Playwright + Chromium).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
status=0
echo "== front-end unit tests"
(cd frontend && npx vitest run) || status=1
echo "== page tests"
(cd frontend && node tests/e2e/run.mjs) || status=1
echo "== native tests"
bash scripts/with-display.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j4 || status=1
exit $status
