#!/usr/bin/env bash
# The soak benchmark: builds it in the build folder (BUILD_DIR, default build) and runs it on a
# private display (Xvfb + openbox + xcompmgr). See bench/README.md for what it prints.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  echo "no build in $BUILD_DIR: run scripts/setup.sh first" >&2
  exit 2
fi
cmake --build "$BUILD_DIR" --target soak_bench -j"${BUILD_JOBS:-4}" >/dev/null
exec bash scripts/with-display.sh "$BUILD_DIR/bench/soak/soak_bench"
