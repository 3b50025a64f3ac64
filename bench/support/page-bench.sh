#!/usr/bin/env bash
# Runs one page benchmark file through the page-test harness (Chromium, no display), its log on
# stderr, then prints what it wrote to BENCH_OUT: its figures, `ratio: X.XX` last.
set -euo pipefail
file="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
cd "$(dirname "$0")/../../frontend"
BENCH_OUT="$out" E2E_WORKERS=1 E2E_FILES="$file" node tests/e2e/run.mjs >&2
cat "$out"
