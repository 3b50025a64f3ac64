#!/usr/bin/env bash
# Sets up, builds and starts PurrBox on the current display (under Xvfb when there is none).
# With the default server origin it also starts the local demo back end (frontend/test-server).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
BIN="$PWD/$BUILD_DIR/purrbox"
api_base=$(cat "$BUILD_DIR/frontend/api-base.txt" 2>/dev/null || true)
if [ "$api_base" = "http://127.0.0.1:8787" ]; then
  if ! (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null; then
    echo "[run] starting the demo back end on $api_base (log in as demo@purrbox.app / purrbox-demo)"
    (cd frontend && exec node test-server/main.mjs --port 8787 --seed demo) > "$BUILD_DIR/demo-backend.log" 2>&1 &
    backend=$!
    trap 'kill $backend 2>/dev/null' EXIT
  fi
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$BIN" "$@"
else
  echo "[run] no display found: starting PurrBox under Xvfb (screenshot: DISPLAY=:77 import -window root shot.png)"
  bash scripts/with-display.sh "$BIN" "$@"
fi
