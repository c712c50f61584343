# Shared by scripts/desktop-check and scripts/desktop-check-wayland (sourced): waiting on conditions,
# and reading the screen as a person does, by the text on it. Pictures are PPM files in $work.
# Needs: tesseract (with its English data), imagemagick.

# Runs a command every 0.1 s until it succeeds, for at most SECONDS; fails when time runs out.
within() {
  local seconds=$1
  shift
  local deadline=$((${EPOCHREALTIME/./} + seconds * 1000000))
  while ! "$@"; do
    ((${EPOCHREALTIME/./} < deadline)) || return 1
    sleep 0.1
  done
}

# Keeps the pictures of a folder (*.ppm) in another, as PNG.
keep_pictures() {
  local picture
  mkdir -p "$2"
  for picture in "$1"/*.ppm; do
    [ -e "$picture" ] && convert "$picture" "$2/$(basename "${picture%.ppm}").png"
  done
  return 0
}
# Takes the picture $work/NAME.ppm with TAKE NAME (which fails while what it waits for is not
# there) until two pictures in a row are the same: nothing is being drawn any more. Gives up after
# SECONDS.
steady() {
  local name=$1 take=$2 seconds=$3
  steady_look() {
    "$take" "$name" || return 1
    local same=1
    cmp -s "$work/$name-last.ppm" "$work/$name.ppm" && same=0
    cp "$work/$name.ppm" "$work/$name-last.ppm"
    [ "$same" = 0 ]
  }
  rm -f "$work/$name-last.ppm"
  within "$seconds" steady_look
}
# How many pixels two images of the same size differ in (0 when alike).
differing() { compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
# The box (WxH+X+Y) of what differs between two images, empty when nothing does.
difference_box() {
  convert "$1" "$2" -compose difference -composite -threshold 10% -format '%@' info: 2>/dev/null |
    grep -v '^0x0' || true
}
# Pixels of an image that are clearly red.
red_pixels() {
  convert "$1" -fx '(r>0.55 && g<0.35 && b<0.35) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:
}

# The text a person reads in an image, a line at a time: "X Y text", X and Y the middle of the
# line in the image's pixels, the text lower-cased and kept to letters, digits, spaces and
# "%:.", so that "License…" reads "license...". Read at twice the size, which tesseract reads
# more surely at menu text sizes, and with the greys stretched: a menu's information rows are pale.
text_lines() {
  local big
  big=$(mktemp --suffix=.png)
  convert "$1" -colorspace gray -resize 200% -level 60%,98% "$big"
  tesseract "$big" - --psm 6 tsv 2>/dev/null | awk -F'\t' '
    NR > 1 && $1 == 5 && $12 ~ /[^ ]/ {
      key = $3 "/" $4 "/" $5
      if (!(key in left)) {
        order[++n] = key; left[key] = $7; top[key] = $8; right[key] = $7 + $9
        bottom[key] = $8 + $10; words[key] = $12
      } else {
        if ($7 < left[key]) left[key] = $7
        if ($8 < top[key]) top[key] = $8
        if ($7 + $9 > right[key]) right[key] = $7 + $9
        if ($8 + $10 > bottom[key]) bottom[key] = $8 + $10
        words[key] = words[key] " " $12
      }
    }
    END {
      for (i = 1; i <= n; i++) {
        k = order[i]
        printf "%d %d %s\n", (left[k] + right[k]) / 4, (top[k] + bottom[k]) / 4, words[k]
      }
    }' | normalized_text
  rm -f "$big"
}
normalized_text() {
  sed -e 's/…/.../g' | tr '[:upper:]' '[:lower:]' | sed -e 's/[^a-z0-9%:. ]//g' -e 's/  */ /g'
}
# The first line of text_lines output that holds TEXT, as "X Y"; fails when none does.
line_with() {
  local wanted
  wanted=$(printf '%s' "$1" | normalized_text)
  awk -v wanted="$wanted" '
    { line = $0; sub(/^[0-9]+ [0-9]+ /, "", line) }
    index(line, wanted) { print $1, $2; found = 1; exit }
    END { exit !found }'
}
# Where a line holding TEXT is in an image ("X Y"), or fails when no line holds it.
find_text() { text_lines "$1" | line_with "$2"; }
# Fails, naming what is missing and what there is, unless every text is on a line of the image.
all_texts() {
  local lines text
  lines=$(text_lines "$1")
  shift
  for text in "$@"; do
    line_with "$text" <<<"$lines" >/dev/null || {
      echo "\"$text\" is not there; the lines read: $(cut -d' ' -f3- <<<"$lines" | paste -sd'|')" >&2
      return 1
    }
  done
}
