#!/usr/bin/env bash
# Catalogue refresh benchmark (front end, no display): see README.md. Prints `ratio: X.XX` last.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
cd "$here/../../frontend"
BENCH_OUT="$out" npx vitest run --config catalogue/data/bench/vitest.config.ts >&2
cat "$out"
