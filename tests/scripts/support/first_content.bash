# Sourced by the scripts that start on settings saying installed without a sample library:
# first_content DIR writes the whole content's own files there as an install leaves them
# (placeholders of the home picture and music, and a text data folder); without the home
# picture such a start fetches the content again.
first_content() {
  mkdir -p "$1/images" "$1/effect" "$1/text_data/qm_r_b40"
  [ -e "$1/images/p1_pagein.png" ] || printf placeholder >"$1/images/p1_pagein.png"
  [ -e "$1/effect/backgroundMusic_main.mp3" ] || printf placeholder >"$1/effect/backgroundMusic_main.mp3"
}
