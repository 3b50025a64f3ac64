#!/usr/bin/env bash
# User list benchmark (Chromium via the page-test harness, no display): see README.md.
# Prints `ratio: X.XX` last.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
cd "$here/../../frontend"
BENCH_OUT="$out" E2E_WORKERS=1 E2E_FILES="$here/admin-users.bench.mjs" node tests/e2e/run.mjs >&2
cat "$out"
