#!/usr/bin/env bash
# Sets up, builds and starts PurrBox on the current display (under Xvfb when there is none).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BIN="$PWD/${BUILD_DIR:-build}/purrbox"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$BIN" "$@"
fi
echo "[run] no display found: starting PurrBox under Xvfb on :77 (screenshot with: DISPLAY=:77 import -window root shot.png)"
exec bash scripts/with-display.sh "$BIN" "$@"
