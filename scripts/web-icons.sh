#!/usr/bin/env bash
# Makes the web folder's icons from the demo's own picture: the renderer's
# frame at ICON_AT seconds, its middle square (the setting sun), at every
# size the manifest names and at 32 px for the favicon, in 128 colours (a
# sixth of the bytes of full colour, and no difference to see at these sizes):
#   web-icons.sh RENDERER MANIFEST DIR   (writes DIR/icons/afterglow-N.png)
set -euo pipefail

ICON_AT=30.000
# The sun's square of the 640 x 480 frame: width:height:left:top.
SQUARE=360:360:140:58

render=$1
manifest=$2
dir=$3
die() { echo "web-icons: $*" >&2; exit 1; }
command -v ffmpeg >/dev/null || die "ffmpeg is needed (apt-get install ffmpeg)"
sizes=$(grep -o '"sizes": *"[0-9]*x' "$manifest" | grep -o '[0-9]*' | sort -un)
[ -n "$sizes" ] || die "$manifest names no icon sizes"

frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
"$render" --frames "$frames" --at "$ICON_AT" >/dev/null
still=$frames/$(printf "t%08.3f.png" "$ICON_AT")
[ -f "$still" ] || die "$render wrote no frame at $ICON_AT s"
mkdir -p "$dir/icons"
for size in 32 $sizes; do
  ffmpeg -loglevel error -y -i "$still" -frames:v 1 -vf \
    "crop=$SQUARE,scale=$size:$size:flags=lanczos,split[a][b];[a]palettegen=max_colors=128[p];[b][p]paletteuse=dither=none" \
    "$dir/icons/afterglow-$size.png"
done
echo "web-icons: $(echo 32 $sizes | wc -w) icons from the frame at $ICON_AT s"
