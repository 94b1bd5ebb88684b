#!/bin/sh
# Makes the showcase's tiny pictures (needs ImageMagick). Run from this folder.
set -e
# Four coloured quarters and a dark corner mark at the top-left: shows turns and mirroring.
convert -size 64x48 xc:'#d23c3c' \( -size 64x48 xc:'#3ca050' \) +append \
        \( -size 64x48 xc:'#3c64d2' \( -size 64x48 xc:'#e6c832' \) +append \) -append \
        -fill '#202020' -draw 'rectangle 4,4 20,20' -fill white -draw 'circle 64,48 64,36' \
        -strip PNG32:picture.png
# White disc on black: the group mask.
convert -size 128x128 xc:black -fill white -draw 'circle 64,64 64,12' -blur 0x1 -strip PNG24:mask.png
# Sprite sheet: 4 frames of 32 x 32 in 2 columns, one dot more per frame.
for i in 1 2 3 4; do
  dots=""
  k=1
  while [ $k -le $i ]; do dots="$dots circle $((k * 6)),16 $((k * 6)),13"; k=$((k + 1)); done
  convert -size 32x32 xc:'#f0a030' -fill '#302010' -draw "$dots" -strip PNG32:frame$i.png
done
convert \( frame1.png frame2.png +append \) \( frame3.png frame4.png +append \) -append -strip PNG32:sheet.png
rm -f frame1.png frame2.png frame3.png frame4.png
# A soft photo-like gradient for the filter.
convert -size 96x64 gradient:'#5aa0e6'-'#e6b45a' -fill '#2e8b57' -draw 'ellipse 48,58 60,18 0,360' \
        -strip PNG24:photo.png
