#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine and builds PurrBox. Idempotent: quick when nothing changed.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev libgtest-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  nlohmann-json3-dev libbrotli-dev libssl-dev gperf
  nodejs npm chromium webkit2gtk-driver
  xvfb x11-utils x11-xserver-utils xdotool xclip wmctrl imagemagick librsvg2-bin openbox xcompmgr
  dbus dbus-x11 python3 python3-gi
  # Chinese glyphs for GTK's menus and window titles ("PurrBox 设置"); 1.6 MB.
  fonts-wqy-microhei
)
missing=()
for p in "${APT_PACKAGES[@]}"; do
  # A nodejs build that ships its own npm (as NodeSource's does) conflicts with Debian's npm.
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "[setup] installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
if [ ! -f frontend/node_modules/.package-lock.json ] || [ frontend/package-lock.json -nt frontend/node_modules/.package-lock.json ]; then
  (cd frontend && npm ci --no-audit --no-fund)
fi

BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_EXTRA_ARGS:-}
fi
cmake --build "$BUILD_DIR" -j"$(nproc)"
