# Shared by scripts/desktop-check and scripts/desktop-check-wayland (sourced): waiting on conditions,
# and reading the screen as a person does, by the text on it. Pictures are PPM files in $work.
# Needs: tesseract (with its English and German data), imagemagick.

# The product's own English, whatever the machine's locale; a case that checks a language sets it
# for its own run alone.
export LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C.UTF-8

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

# Keeps the picture $work/NAME.ppm for a reader of the checks as SHOTS/AS.png (SHOTS is
# $DESKTOP_CHECK_SHOTS, each check's folder of the pictures a person judges: the questions, About,
# License), whether the check passes or not.
keep_shot() {
  [ -n "${DESKTOP_CHECK_SHOTS:-}" ] || return 0
  mkdir -p "$DESKTOP_CHECK_SHOTS"
  convert "$work/$1.ppm" "$DESKTOP_CHECK_SHOTS/$2.png"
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
# Pixels of an image that are clearly red. The last line: ImageMagick 7 prints "list" before it.
red_pixels() {
  convert "$1" -fx '(r>0.55 && g<0.35 && b<0.35) ? 1 : 0' -format '%[fx:round(mean*w*h)]\n' info: |
    tail -n 1
}

# The text a person reads in an image, a line at a time: "X Y text", X and Y the middle of the
# line in the image's pixels, the text lower-cased and kept to letters, digits, spaces and
# "%:.", so that "License…" reads "license...". Read at twice the size, which tesseract reads
# more surely at menu text sizes, and with the greys stretched: a menu's information rows are pale.
# Each line is read on its own: the image is cut into bands of rows that hold ink, separated by
# rows of plain background (separators, a row's full-width rule, are left out), and the bands are
# read together, stacked with room between them. Read as one block, a menu's check boxes,
# separators and shortcut column made tesseract merge words ("refreshnow") and drop rows.
text_lines() {
  local dir big bg width height gap=24 top h offset borders
  dir=$(mktemp -d)
  big=$dir/big.png
  convert "$1" -colorspace gray -resize 200% -level 60%,98% "$big"
  bg=$(convert "$big" -format %c histogram:info:- | sort -rn | head -1 | grep -o '#[0-9A-Fa-f]*' | head -1)
  read -r width height < <(identify -format '%w %h\n' "$big")
  # Ink: what differs from the background. Columns inked from top to bottom nearly are a window's
  # or menu's border, not text: painted over with the background.
  convert "$big" \( +clone -fill "$bg" -colorize 100 \) -compose difference -composite \
    -threshold 20% "$dir/ink.png"
  borders=$(convert "$dir/ink.png" -scale "${width}x1!" -depth 16 txt:- |
    awk -F'[,:() ]+' 'NR > 1 && $3 > 0.6 * 65535 { printf " rectangle %d,0 %d,100000", $1, $1 }')
  if [ -n "$borders" ]; then
    convert "$dir/ink.png" -fill black -draw "$borders" "$dir/ink.png"
    convert "$big" -fill "$bg" -draw "$borders" "$big"
  fi
  # Per row, its share of inked pixels (0 to 65535). Bands of inked rows at least 4 pixels high
  # (of the original) and not mostly ink, which is a rule: text.
  convert "$dir/ink.png" -scale "1x$height!" -depth 16 txt:- |
    awk -F'[,:() ]+' 'NR > 1 { print $2, $3 }' >"$dir/profile"
  awk 'function band() {
         if (start >= 0 && y - start >= 8 && ink / (y - start) < 0.5 * 65535) print start, y - start
         start = -1; ink = 0
       }
       BEGIN { start = -1 }
       { y = $1; if ($2 > 0) { if (start < 0) start = y; ink += $2 } else band() }
       END { y++; band() }' "$dir/profile" >"$dir/bands"
  if [ -s "$dir/bands" ]; then
    local parts=()
    offset=$gap
    : >"$dir/map"
    while read -r top h; do
      top=$((top - 4)) h=$((h + 8))
      parts+=(\( "$big" -crop "${width}x$h+0+$top" +repage \) -size "${width}x$gap" "xc:$bg")
      echo "$offset $top $h" >>"$dir/map"
      offset=$((offset + h + gap))
    done <"$dir/bands"
    convert -size "${width}x$gap" "xc:$bg" "${parts[@]}" -append "$dir/stacked.png"
    tesseract "$dir/stacked.png" - -l "${OCR_LANGUAGES:-eng}" --psm 6 tsv 2>/dev/null | awk -F'\t' '
      FNR == NR { split($0, f, " "); offset[++bands] = f[1]; top[bands] = f[2]; high[bands] = f[3]; next }
      FNR > 1 && $1 == 5 && $12 ~ /[^ ]/ {
        middle = $8 + $10 / 2
        for (b = 1; b <= bands; b++) if (middle >= offset[b] && middle < offset[b] + high[b]) break
        if (b > bands) next
        if (!(b in words)) { left[b] = $7; right[b] = $7 + $9; words[b] = $12 }
        else {
          if ($7 < left[b]) left[b] = $7
          if ($7 + $9 > right[b]) right[b] = $7 + $9
          words[b] = words[b] " " $12
        }
      }
      END {
        for (b = 1; b <= bands; b++) if (b in words)
          printf "%d %d %s\n", (left[b] + right[b]) / 4, (top[b] + high[b] / 2) / 2, words[b]
      }' "$dir/map" - | normalized_text
  fi
  rm -rf "$dir"
}
normalized_text() {
  sed -e 's/…/.../g' | tr '[:upper:]' '[:lower:]' | sed -e 's/[^a-z0-9%:. ]//g' -e 's/  */ /g'
}
# The first line of text_lines output that holds TEXT, as "X Y"; fails when none does. Spaces do
# not count: tesseract sometimes runs two words together.
line_with() {
  local wanted
  wanted=$(printf '%s' "$1" | normalized_text)
  awk -v wanted="$wanted" '
    BEGIN { gsub(/ /, "", wanted) }
    { line = $0; sub(/^[0-9]+ [0-9]+ /, "", line); gsub(/ /, "", line) }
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
# Whether the tray icon at BOX (WxH+X+Y) of the image PICTURE reads the number WANTED; digits
# holds what was read last. At a panel's own sizes (16 to 24 px) the digits are a few pixels high:
# read from enlargements, with the badge made white (on a dark panel) or black (on a light one).
icon_reads() {
  local look dir
  dir=$(mktemp -d)
  for look in "-negate -threshold 50%" "-negate -level 20%,80%" "-threshold 50%" "-threshold 40%"; do
    # shellcheck disable=SC2086
    convert "$1" -crop "$2" +repage -colorspace gray -resize 800% $look -bordercolor white \
      -border 16 "$dir/digits.png"
    digits=$(tesseract "$dir/digits.png" - --psm 7 -c tessedit_char_whitelist=0123456789 \
      2>/dev/null | tr -d ' \n')
    [ "$digits" = "$3" ] && break
  done
  rm -rf "$dir"
  [ "$digits" = "$3" ]
}
# Where the word WORD is in an image ("X Y", its middle), or fails when no word reads so: for a
# button among others on one line, whose line's middle is not its own.
find_word() {
  local dir wanted
  dir=$(mktemp -d)
  wanted=$(printf '%s' "$2" | normalized_text)
  convert "$1" -colorspace gray -resize 200% "$dir/big.png"
  tesseract "$dir/big.png" - -l "${OCR_LANGUAGES:-eng}" --psm 11 tsv 2>/dev/null |
    awk -F'\t' 'FNR > 1 && $1 == 5 { print $7 + $9 / 2, $8 + $10 / 2, $12 }' |
    while read -r wx wy word; do
      if [ "$(printf '%s' "$word" | normalized_text)" = "$wanted" ]; then
        echo "$((${wx%.*} / 2)) $((${wy%.*} / 2))"
        break
      fi
    done | grep . && rm -rf "$dir" && return 0
  rm -rf "$dir"
  return 1
}
