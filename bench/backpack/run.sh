#!/usr/bin/env bash
# Backpack paging benchmark (Chromium via the page-test harness, no display): see README.md.
# Prints `ratio: X.XX` last.
set -euo pipefail
exec bash "$(dirname "$0")/../support/page-bench.sh" "$(dirname "$0")/backpack.bench.mjs"
