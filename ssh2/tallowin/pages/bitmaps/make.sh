#!/bin/sh
# Makes the seven 18 x 17 pictures of the help toggle button (24-bit BMP) with ImageMagick and the
# byte arrays the program keeps them in (HelpToggleBitmaps.inc). Run by hand, once; both are committed.
# A mask is white where the page shows through and black under the picture; a picture is black
# where the page shows through. The focus cue is a dotted frame round the button.
set -eu
cd "$(dirname "$0")"
IM=/usr/bin/convert
BOX='rectangle 3,3 13,13'
PLUS='line 5,8 11,8 line 8,5 8,11'
MINUS='line 5,8 11,8'
picture() { # name interior sign-colour lines
    $IM -size 18x17 xc:black +antialias -strokewidth 1 -fill "$2" -stroke '#316AC5' -draw "$BOX" \
        -stroke "$3" -draw "$4" -type TrueColor "BMP3:$1.bmp"
}
mask() { # name [dots]
    $IM -size 18x17 xc:white +antialias -fill black -stroke black -draw "$BOX" ${2:+-draw "$2"} \
        -type TrueColor "BMP3:$1.bmp"
}
dots=''
x=0
while [ $x -le 17 ]; do dots="$dots point $x,0 point $x,16"; x=$((x + 2)); done
y=2
while [ $y -le 14 ]; do dots="$dots point 0,$y point 17,$y"; y=$((y + 2)); done

picture collapsed white '#1F4E9B' "$PLUS"
picture collapsed-hover '#E8F0FF' '#3C7BE0' "$PLUS"
mask collapsed-mask
mask collapsed-mask-focus "$dots"
picture expanded white '#1F4E9B' "$MINUS"
mask expanded-mask
mask expanded-mask-focus "$dots"

{
    echo "// Made by bitmaps/make.sh from the BMP files beside it; do not edit."
    for name in collapsed collapsed-hover collapsed-mask collapsed-mask-focus expanded expanded-mask \
                expanded-mask-focus; do
        ident=$(echo "$name" | sed -E 's/(^|-)([a-z])/\U\2/g')
        echo "constexpr BYTE Bmp$ident[] = {"
        od -An -v -tx1 "$name.bmp" | sed -E 's/ ([0-9a-f]{2})/0x\1, /g; s/^/   /; s/, $/,/'
        echo "};"
    done
} > ../HelpToggleBitmaps.inc
