#!/usr/bin/env bash
# Draws the fake back end's cat pictures (frontend/test-server/pictures/) in the style of the
# built-in walk (frontend/assets/draw-cat-walk.sh): one set per look, each a still picture, an
# 8-frame walk, a cute picture and animation and a sleep animation, 320 x 320, transparent.
# Needs ImageMagick's convert. Run once after changing a look; the results are kept in the repository.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/pictures"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# name fur dark(marks) line belly pattern eye
looks=(
  "ginger   #f2a65a #c9712f #5a3417 #fff7ec stripes #5a3417"
  "black    #3a3a44 #3a3a44 #141418 #3a3a44 solid   #e6c445"
  "grey     #a4a9b2 #6c717b #3d4048 #eef0f3 stripes #3d4048"
  "snow     #fbf8f2 #e9e1d4 #6b5a4a #fbf8f2 solid   #4a7fc1"
  "tuxedo   #34343c #34343c #121216 #fbfbf8 tuxedo  #8bc34a"
  "calico   #fdf6ec #e8913a #4a3a30 #fdf6ec calico  #4a3a30"
  "siamese  #f3e4c9 #6b4a3a #4a3328 #f8efdf points  #4a86c8"
  "tabby    #b07d55 #6e4a2e #3e2a1a #f3e3cf stripes #3e2a1a"
)

pink='#f7a1b5'

# Prints the -draw arguments of one frame: look fields, pose (walk, cute, sleep), frame 0-7.
frame_args() {
  local fur=$1 dark=$2 line=$3 belly=$4 pattern=$5 eye=$6 pose=$7 i=$8
  local sa sb bob tail beat
  eval "$(awk -v i="$i" 'BEGIN {
    p = i * 3.14159265 / 4
    printf "sa=%d\nsb=%d\nbob=%d\ntail=%d\nbeat=%d\n", 26 * sin(p), -26 * sin(p), 6 * sin(2 * p), 30 * sin(p), 4 * sin(p)
  }')"
  local legfur=$fur legdark=$dark paw=$fur ear=$fur tailc=$fur
  [ "$pattern" = stripes ] && legdark=$dark || legdark=$fur
  [ "$pattern" = solid ] && legdark=$fur
  if [ "$pattern" = points ]; then legfur=$dark; legdark=$dark; ear=$dark; tailc=$dark; paw=$dark; fi
  [ "$pattern" = tuxedo ] && paw=$belly
  [ "$pattern" = calico ] && tailc=$dark

  if [ "$pose" = sleep ]; then
    # Curled up, breathing; closed eyes; z's rising one after another.
    local breath=$((72 + beat)) hy=385 zx=$((120 + i * 4)) zy=$((250 - i * 12))
    printf '%s\n' \
      "fill #00000022 stroke none ellipse 330,492 190,16 0,360" \
      "stroke $line stroke-width 22 fill none path 'M 480,440 Q 560,470 420,488 L 250,488'" \
      "stroke $tailc stroke-width 10 fill none path 'M 480,440 Q 560,470 420,488 L 250,488'" \
      "stroke $line stroke-width 6 fill $fur ellipse 350,$((490 - breath)) 170,$breath 0,360"
    case $pattern in
      stripes) printf '%s\n' "stroke none fill $dark path 'M 320,$((490 - 2 * breath + 2)) l 14,36 l 14,-36 z'" \
                 "stroke none fill $dark path 'M 380,$((490 - 2 * breath + 4)) l 14,34 l 14,-34 z'" \
                 "stroke none fill $dark path 'M 440,$((490 - 2 * breath + 14)) l 12,28 l 12,-26 z'" ;;
      calico) printf '%s\n' "stroke none fill $dark ellipse 410,$((490 - breath - 10)) 55,38 0,360" \
                "stroke none fill #3a3030 ellipse 300,$((490 - breath - 25)) 40,28 0,360" ;;
      points) printf '%s\n' "stroke none fill $dark ellipse 470,$((490 - breath + 10)) 40,40 0,360" ;;
    esac
    printf '%s\n' \
      "stroke $line stroke-width 6 fill $ear path 'M 110,$((hy - 40)) L 120,$((hy - 135)) L 195,$((hy - 80)) z'" \
      "stroke $line stroke-width 6 fill $ear path 'M 250,$((hy - 80)) L 310,$((hy - 135)) L 305,$((hy - 30)) z'" \
      "stroke none fill $pink path 'M 130,$((hy - 60)) L 136,$((hy - 108)) L 176,$((hy - 80)) z'" \
      "stroke none fill $pink path 'M 265,$((hy - 80)) L 298,$((hy - 110)) L 292,$((hy - 50)) z'" \
      "stroke $line stroke-width 6 fill $fur circle 210,$hy 210,$((hy - 100))"
    head_marks "$pattern" "$dark" "$belly" 210 "$hy"
    printf '%s\n' \
      "stroke $line stroke-width 5 fill none path 'M 160,$((hy - 2)) q 14,12 28,0 M 232,$((hy - 2)) q 14,12 28,0'" \
      "stroke none fill $pink path 'M 200,$((hy + 22)) L 220,$((hy + 22)) L 210,$((hy + 33)) z'" \
      "stroke $line stroke-width 4 fill none path 'M 210,$((hy + 33)) q -10,12 -22,5 M 210,$((hy + 33)) q 10,12 22,5'" \
      "stroke $line stroke-width 8 fill none path 'M $zx,$zy l 30,0 l -30,30 l 30,0'" \
      "stroke $line stroke-width 6 fill none path 'M $((zx + 50)),$((zy - 40)) l 20,0 l -20,20 l 20,0'"
    return
  fi

  local by hy
  if [ "$pose" = cute ]; then
    # Standing still, bouncing, eyes shut with joy, blushing, a heart rising.
    sa=0; sb=0; tail=$((tail * 3 / 2))
    by=$((360 + bob)); hy=$((270 + bob - beat))
  else
    by=$((360 + bob)); hy=$((270 + bob))
  fi
  leg() { # paw x at the ground, fill, swing
    echo "stroke $line stroke-width 6 fill $2 roundrectangle $(($1 - 18 + $3 / 2)),$((by + 30)) $(($1 + 18 + $3)),500 14,14"
    [ "$paw" != "$2" ] && echo "stroke none fill $paw roundrectangle $(($1 - 15 + $3 / 2 + 1)),470 $(($1 + 15 + $3 - 1)),497 11,11"
    return 0
  }
  printf '%s\n' \
    "fill #00000022 stroke none ellipse 320,512 170,16 0,360" \
    "stroke $line stroke-width 22 fill none path 'M 470,$((by - 10)) Q 560,$((by - 60)) $((540 + tail)),$((by - 150))'" \
    "stroke $tailc stroke-width 10 fill none path 'M 470,$((by - 10)) Q 560,$((by - 60)) $((540 + tail)),$((by - 150))'"
  leg 230 "$legdark" "$sb"; leg 420 "$legdark" "$sa"
  printf '%s\n' "stroke $line stroke-width 6 fill $fur ellipse 330,$by 150,95 0,360"
  case $pattern in
    stripes) printf '%s\n' "stroke none fill $dark path 'M 300,$((by - 92)) l 14,40 l 14,-40 z'" \
               "stroke none fill $dark path 'M 360,$((by - 90)) l 14,36 l 14,-36 z'" \
               "stroke none fill $dark path 'M 420,$((by - 80)) l 12,30 l 12,-28 z'" ;;
    calico) printf '%s\n' "stroke none fill $dark ellipse 400,$((by - 30)) 58,42 0,360" \
              "stroke none fill #3a3030 ellipse 290,$((by - 45)) 42,30 0,360" ;;
    points) printf '%s\n' "stroke none fill $dark ellipse 455,$((by - 5)) 25,45 0,360" ;;
  esac
  [ "$belly" != "$fur" ] && printf '%s\n' "stroke none fill $belly ellipse 300,$((by + 40)) 70,40 0,360"
  leg 260 "$legfur" "$sa"; leg 390 "$legfur" "$sb"
  printf '%s\n' \
    "stroke $line stroke-width 6 fill $ear path 'M 130,$((hy - 40)) L 140,$((hy - 140)) L 215,$((hy - 80)) z'" \
    "stroke $line stroke-width 6 fill $ear path 'M 270,$((hy - 80)) L 330,$((hy - 140)) L 325,$((hy - 30)) z'" \
    "stroke none fill $pink path 'M 150,$((hy - 60)) L 156,$((hy - 112)) L 196,$((hy - 80)) z'" \
    "stroke none fill $pink path 'M 285,$((hy - 80)) L 318,$((hy - 114)) L 312,$((hy - 50)) z'" \
    "stroke $line stroke-width 6 fill $fur circle 230,$hy 230,$((hy - 105))"
  head_marks "$pattern" "$dark" "$belly" 230 "$hy"
  if [ "$pose" = cute ]; then
    local heart=$((150 - i * 10)) hs=$((14 + i))
    printf '%s\n' \
      "stroke $line stroke-width 6 fill none path 'M 176,$((hy - 2)) q 16,-18 32,0 M 252,$((hy - 2)) q 16,-18 32,0'" \
      "stroke none fill #f58fa8 ellipse 168,$((hy + 22)) 18,11 0,360" \
      "stroke none fill #f58fa8 ellipse 292,$((hy + 22)) 18,11 0,360" \
      "stroke #c2185b stroke-width 4 fill #ff5f86 path 'M 380,$((heart + hs)) C $((380 - 2 * hs)),$((heart - hs / 2)) $((380 - hs)),$((heart - 2 * hs)) 380,$((heart - hs / 2)) C $((380 + hs)),$((heart - 2 * hs)) $((380 + 2 * hs)),$((heart - hs / 2)) 380,$((heart + hs)) z'"
  else
    local iris=$eye pupil=$line
    printf '%s\n' \
      "stroke none fill $iris ellipse 192,$((hy - 5)) 12,18 0,360" \
      "stroke none fill $iris ellipse 268,$((hy - 5)) 12,18 0,360"
    [ "$iris" != "$line" ] && printf '%s\n' \
      "stroke none fill $pupil ellipse 192,$((hy - 3)) 5,14 0,360" \
      "stroke none fill $pupil ellipse 268,$((hy - 3)) 5,14 0,360"
    printf '%s\n' \
      "stroke none fill #ffffff circle 196,$((hy - 11)) 196,$((hy - 6))" \
      "stroke none fill #ffffff circle 272,$((hy - 11)) 272,$((hy - 6))"
  fi
  local whisker=$line
  [ "$fur" = "$line" ] || true
  case $fur in '#3a3a44'|'#34343c') whisker='#d8d8de' ;; esac
  printf '%s\n' \
    "stroke none fill $pink path 'M 220,$((hy + 22)) L 240,$((hy + 22)) L 230,$((hy + 34)) z'" \
    "stroke $line stroke-width 4 fill none path 'M 230,$((hy + 34)) q -12,16 -26,6 M 230,$((hy + 34)) q 12,16 26,6'" \
    "stroke $whisker stroke-width 3 fill none line 150,$((hy + 28)) 95,$((hy + 18)) line 150,$((hy + 40)) 98,$((hy + 46)) line 310,$((hy + 28)) 365,$((hy + 18)) line 310,$((hy + 40)) 362,$((hy + 46))"
}

# Marks on the head (centre x, y): forehead stripes, a patch, a mask, a white muzzle.
head_marks() {
  local pattern=$1 dark=$2 belly=$3 x=$4 y=$5
  case $pattern in
    stripes) printf '%s\n' "stroke none fill $dark path 'M $((x - 25)),$((y - 104)) l 9,32 l 9,-32 z'" \
               "stroke none fill $dark path 'M $((x - 7)),$((y - 105)) l 7,38 l 7,-38 z'" \
               "stroke none fill $dark path 'M $((x + 10)),$((y - 104)) l 9,32 l 9,-32 z'" ;;
    calico) printf '%s\n' "stroke none fill $dark ellipse $((x + 45)),$((y - 50)) 42,36 0,360" \
              "stroke none fill #3a3030 ellipse $((x - 55)),$((y - 60)) 30,26 0,360" ;;
    points) printf '%s\n' "stroke none fill $dark ellipse $x,$((y + 22)) 72,58 0,360" ;;
  esac
  [ "$pattern" != points ] && [ "$belly" != "$(printf '%s' "$belly")" ] && true
  if [ "$pattern" != points ] && [ "$pattern" != solid ]; then
    printf '%s\n' "stroke none fill $belly ellipse $x,$((y + 45)) 62,40 0,360"
  fi
  return 0
}

for spec in "${looks[@]}"; do
  read -r name fur dark line belly pattern eye <<<"$spec"
  for pose in walk cute sleep; do
    for i in 0 1 2 3 4 5 6 7; do
      args=()
      while IFS= read -r d; do args+=(-draw "$d"); done < <(frame_args "$fur" "$dark" "$line" "$belly" "$pattern" "$eye" "$pose" "$i")
      convert -size 640x640 xc:none +antialias "${args[@]}" -sample 50% "$tmp/$pose-$i.png"
    done
    delay=12; [ "$pose" = sleep ] && delay=30; [ "$pose" = cute ] && delay=10
    convert -dispose background -delay "$delay" -loop 0 "$tmp/$pose"-?.png -layers OptimizeTransparency "$out/$name-$pose.gif"
  done
  convert "$tmp/walk-0.png" -strip "$out/$name-image.png"
  convert "$tmp/cute-3.png" -strip "$out/$name-cute-image.png"
  echo "drew $name"
done
ls -l "$out"
