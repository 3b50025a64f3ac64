#!/usr/bin/env bash
# Redraws app-icon.png (1024 x 1024, opaque) from app-icon.svg. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
rsvg-convert -w 1024 -h 1024 -b '#87ceeb' app-icon.svg -o app-icon.png
