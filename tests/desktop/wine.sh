# Shared by scripts/desktop-check-windows and packaging/windows/install-check (sourced, after
# lib.sh): the notification area of wine's programs in trayer at the screen's top right, its icon
# found by what changed, its menu read and chosen from, windows found by their titles, and the
# user's registry read with `wine reg query`. Pictures are PPM files in $work.
# trayer at the top right of an 800x600 screen, and its picture once it is drawn ($work/bare.ppm).
start_trayer() {
  trayer --edge top --align right --widthtype pixel --width 160 --height 32 \
    --transparent false --tint 0x202020 >"$work/trayer.log" 2>&1 &
  pids+=($!)
  steady bare tray_look 10
}
tray=160x32+640+0
tray_x=640
snap() { import -window root -crop "$tray" +repage "$work/$1.ppm"; }
screen() { import -window root "$work/$1.ppm"; }
tray_look() {
  snap "$1"
  [ "$(convert "$work/$1.ppm" -format '%[fx:mean > 0.05]' info:)" = 1 ]
}
# An icon, be it the faded dash of no reading (16 pixels or so).
icon_look() { snap "$1" && [ "$(differing "$work/bare.ppm" "$work/$1.ppm")" -gt 8 ] 2>/dev/null; }
bare_look() { snap "$1" && [ "$(differing "$work/bare.ppm" "$work/$1.ppm")" = 0 ]; }
locate_icon() {
  read -r x y < <(convert "$work/bare.ppm" "$work/$1.ppm" -compose difference -composite \
    -threshold 10% -trim -format "%[fx:$tray_x+page.x+w/2] %[fx:page.y+h/2]\n" info:)
  x=${x%.*} y=${y%.*}
}
menu_look() {
  screen "$1"
  menu_box=$(difference_box "$work/before.ppm" "$work/$1.ppm")
  [ -n "$menu_box" ] && [ "${menu_box%%x*}" -gt 100 ]
}
open_menu() {
  screen before
  xdotool mousemove "$x" "$y" click "${1:-1}"
  steady menu menu_look 10 || return 1
  convert "$work/menu.ppm" -crop "$menu_box" +repage "$work/rows.ppm"
}
menu_at_icon() {
  local w h left top
  IFS='x+' read -r w h left top <<<"$menu_box"
  [ "$x" -ge $((left - 24)) ] && [ "$x" -le $((left + w + 24)) ] &&
    [ "$y" -ge $((top - 24)) ] && [ "$y" -le $((top + h + 24)) ]
}
menu_gone() {
  screen after
  convert "$work/after.ppm" -crop "$menu_box" +repage "$work/place.ppm"
  [ "$(differing "$work/rows.ppm" "$work/place.ppm")" -gt 500 ]
}
click_row() {
  local at rx ry left top
  at=$(find_text "$work/$2.ppm" "$1") ||
    fail "no \"$1\" in the menu, which reads: $(text_lines "$work/$2.ppm" | cut -d' ' -f3- | paste -sd'|')"
  read -r rx ry <<<"$at"
  IFS='x+' read -r _ _ left top <<<"$3"
  xdotool mousemove $((left + rx)) $((top + ry)) click 1
}
choose() {
  open_menu || fail "the menu did not open to choose \"$1\""
  click_row "$1" rows "$menu_box"
  within 5 menu_gone || fail "the menu stayed open after \"$1\""
}
close_menu() {
  xdotool key Escape
  within 5 menu_gone || xdotool mousemove 10 500 click 1
  within 5 menu_gone || fail "the menu stayed open"
}
# The largest visible window with exactly this title, within 10 s.
window() {
  local id size best="" most=0
  for _ in $(seq 50); do
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
      size=$(xdotool getwindowgeometry "$id" | awk '/Geometry/ {split($2, s, "x"); print s[1] * s[2]}')
      [ "${size:-0}" -gt "$most" ] && { most=$size; best=$id; }
    done
    [ "$most" -gt 2000 ] && { echo "$best"; return 0; }
    sleep 0.2
  done
  return 1
}
# The Windows value named NAME under KEY, as `wine reg query` prints it; empty when not there.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  */, ""); print }'
}
gone() { ! kill -0 "$1" 2>/dev/null; }
finish() {
  status=124
  within 20 gone "$1" || return 0
  status=0
  wait "$1" || status=$?
}

