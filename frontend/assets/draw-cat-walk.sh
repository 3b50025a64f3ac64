#!/bin/sh
# Draws the built-in walk animation (frontend/assets/cat-walk.gif): a small
# orange cat walking on the spot, 8 frames, 640 x 640, transparent background.
# Needs ImageMagick's convert. Run from anywhere; writes next to the assets.
set -eu
out="$(dirname "$0")/cat-walk.gif"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

fur='#f2a65a'; dark='#c9712f'; line='#5a3417'; pink='#f7a1b5'; white='#fff7ec'

for i in 0 1 2 3 4 5 6 7; do
  # Walk cycle: legs swing by a sine of the phase, the body bobs, the tail sways.
  eval "$(awk -v i="$i" 'BEGIN {
    p = i * 3.14159265 / 4
    printf "sa=%d\nsb=%d\nbob=%d\ntail=%d\n", 26 * sin(p), -26 * sin(p), 6 * sin(2 * p), 30 * sin(p)
  }')"
  by=$((360 + bob))      # body centre
  hy=$((270 + bob))      # head centre
  leg() { # x of the paw at the ground, swing, colour
    echo "stroke $line stroke-width 6 fill $2 roundrectangle $(($1 - 18 + $3 / 2)),$((by + 30)) $(($1 + 18 + $3)),500 14,14"
  }
  convert -size 640x640 xc:none +antialias \
    -draw "fill #00000022 stroke none ellipse 320,512 170,16 0,360" \
    -draw "stroke $line stroke-width 22 fill none path 'M 470,$((by - 10)) Q 560,$((by - 60)) $((540 + tail)),$((by - 150))'" \
    -draw "stroke $fur stroke-width 10 fill none path 'M 470,$((by - 10)) Q 560,$((by - 60)) $((540 + tail)),$((by - 150))'" \
    -draw "$(leg 230 "$dark" "$sb")" -draw "$(leg 420 "$dark" "$sa")" \
    -draw "stroke $line stroke-width 6 fill $fur ellipse 330,$by 150,95 0,360" \
    -draw "stroke none fill $dark path 'M 300,$((by - 92)) l 14,40 l 14,-40 z'" \
    -draw "stroke none fill $dark path 'M 360,$((by - 90)) l 14,36 l 14,-36 z'" \
    -draw "stroke none fill $dark path 'M 420,$((by - 80)) l 12,30 l 12,-28 z'" \
    -draw "stroke none fill $white ellipse 300,$((by + 40)) 70,40 0,360" \
    -draw "$(leg 260 "$fur" "$sa")" -draw "$(leg 390 "$fur" "$sb")" \
    -draw "stroke $line stroke-width 6 fill $fur path 'M 130,$((hy - 40)) L 140,$((hy - 140)) L 215,$((hy - 80)) z'" \
    -draw "stroke $line stroke-width 6 fill $fur path 'M 270,$((hy - 80)) L 330,$((hy - 140)) L 325,$((hy - 30)) z'" \
    -draw "stroke none fill $pink path 'M 150,$((hy - 60)) L 156,$((hy - 112)) L 196,$((hy - 80)) z'" \
    -draw "stroke none fill $pink path 'M 285,$((hy - 80)) L 318,$((hy - 114)) L 312,$((hy - 50)) z'" \
    -draw "stroke $line stroke-width 6 fill $fur circle 230,$hy 230,$((hy - 105))" \
    -draw "stroke none fill $white ellipse 230,$((hy + 45)) 62,40 0,360" \
    -draw "stroke none fill $line ellipse 192,$((hy - 5)) 12,18 0,360" \
    -draw "stroke none fill $line ellipse 268,$((hy - 5)) 12,18 0,360" \
    -draw "stroke none fill #ffffff circle 196,$((hy - 11)) 196,$((hy - 6))" \
    -draw "stroke none fill #ffffff circle 272,$((hy - 11)) 272,$((hy - 6))" \
    -draw "stroke none fill $pink path 'M 220,$((hy + 22)) L 240,$((hy + 22)) L 230,$((hy + 34)) z'" \
    -draw "stroke $line stroke-width 4 fill none path 'M 230,$((hy + 34)) q -12,16 -26,6 M 230,$((hy + 34)) q 12,16 26,6'" \
    -draw "stroke $line stroke-width 3 fill none line 150,$((hy + 28)) 95,$((hy + 18)) line 150,$((hy + 40)) 98,$((hy + 46)) line 310,$((hy + 28)) 365,$((hy + 18)) line 310,$((hy + 40)) 362,$((hy + 46))" \
    "$tmp/f$i.png"
done

convert -dispose background -delay 12 -loop 0 "$tmp"/f?.png -layers OptimizeTransparency "$out"
echo "wrote $out"
