#!/bin/sh
# Remakes the two wizard pictures of the demo project with ImageMagick 6.
#   qzwizard.bmp  500x314  welcome and finish pages; the texts stand on the white part right of x=178
#   qzheader.bmp  498x55   band of the inner pages; the title stands on the left, so the motif is on the right
# Both are written as uncompressed 8-bit palette BMP3, which every Windows version loads.
# Usage: make-bitmaps.sh [output folder]   (default: header/ beside this script)
set -eu

out=${1:-"$(dirname "$0")/header"}
mkdir -p "$out"

# Same colours in both pictures.
deep='#1d4e6b'
sea='#3a8fa8'
paper='#fdfcf6'
rule='#9cc3d5'
margin='#e07a5f'

# A note pad with ruled lines, a red margin and a pencil; drawn at the origin, scaled and moved by the caller.
notepad="
  fill '#00000030' stroke none roundrectangle 6,6 86,106 8,8
  fill '$paper' stroke '#c9c2a8' stroke-width 1 roundrectangle 0,0 80,100 8,8
  fill '$deep' stroke none roundrectangle 0,0 80,16 8,8 rectangle 0,8 80,16
  fill '#ffffff' stroke none circle 16,8 16,11 circle 40,8 40,11 circle 64,8 64,11
  stroke '$rule' stroke-width 2 line 8,32 72,32 line 8,46 72,46 line 8,60 72,60 line 8,74 72,74 line 8,88 72,88
  stroke '$margin' stroke-width 1.5 line 18,20 18,96
  stroke none fill '#f2b134' polygon 50,94 94,50 102,58 58,102
  fill '#f6d9a8' polygon 50,94 58,102 44,108
  fill '#3b3b3b' polygon 44,108 47,101 51,105
  fill '#d06a4e' polygon 94,50 98,46 106,54 102,58
"

# Left band: gradient, two soft arcs and the note pad; the white text column is appended afterwards so
# that nothing of the decoration reaches it.
convert -size 314x164 gradient:"$sea"-"$deep" -rotate 90 \
    -fill none -stroke '#ffffff28' -strokewidth 14 -draw "ellipse 82,330 150,120 180,360" \
    -stroke '#ffffff18' -strokewidth 30 -draw "ellipse 60,-20 140,90 0,180" \
    -draw "translate 36,92 $notepad" \
    \( -size 2x314 xc:"$rule" \) \( -size 334x314 xc:white \) +append \
    +dither -colors 256 -treedepth 8 -type Palette -compress None BMP3:"$out/qzwizard.bmp"

convert -size 498x55 xc:white \
    \( -size 55x150 gradient:white-'#e4f0f5' -rotate -90 \) -geometry +348+0 -composite \
    -draw "translate 450,4 scale 0.4,0.4 $notepad" \
    +dither -colors 256 -treedepth 8 -type Palette -compress None BMP3:"$out/qzheader.bmp"
