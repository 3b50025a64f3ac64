#!/usr/bin/env bash
# Renders the tree-line footer picture from its drawing: footer-tree.svg -> ../footer-tree.webp
set -euo pipefail
cd "$(dirname "$0")"
convert -background none footer-tree.svg -quality 82 -define webp:alpha-quality=90 ../footer-tree.webp
