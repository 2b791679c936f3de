#!/bin/sh
# Draws the about window's logo: the name on a blue band, 51x21 pixels in at
# most 16 colours. Needs ImageMagick.
set -e
cd "$(dirname "$0")"
convert -size 51x21 gradient:'#1c3f94-#3b7dd8' \
  \( -size 51x21 xc:none -font Helvetica-Bold -pointsize 13 -fill '#ffd34d' \
     -gravity center -annotate +0+0 'Kalupa' \) -composite \
  -fill none -stroke '#0b1f4d' -draw 'rectangle 0,0 50,20' \
  -dither None -colors 16 -strip PNG8:logo.png
