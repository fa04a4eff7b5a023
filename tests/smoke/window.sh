#!/usr/bin/env bash
# The real program in a window under Xvfb: the greeting on the text screen,
# a key, the menu on the graphics screen, Alt+Enter twice, then the window
# closed; a game paused, resumed and paused again, then the window closed;
# the tune player, asked for a window larger than the screen, stopped by Esc.
#   window.sh TUMBLOX XPROBE
# Exits 77 (skipped) when no X server can be started.
set -uo pipefail
tumblox=$(realpath "$1")
xprobe=$(realpath "$2")

fail() {
  echo "FAIL: $*"
  echo "--- program output:"
  cat "$work/out.txt" 2>/dev/null
  exit 1
}

# shellcheck source=../../scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"
window_session

# The game folder, copied: the program writes its files beside itself.
mkdir "$work/game"
cp -r "$(dirname "$tumblox")"/. "$work/game/"
cd "$work/game" || exit 1

# start ARGS...: the program in the background, its window in $win.
start() {
  ./tumblox "$@" >"$work/out.txt" 2>&1 &
  game_pid=$!
  win=$(timeout 20 xdotool search --sync --name '^Tumblox$' | head -n1)
  [ -n "$win" ] || fail "no window titled Tumblox"
}

# ends_by CODE WHAT: the program ends within 10 s with exit code CODE.
ends_by() {
  for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$game_pid" 2>/dev/null && fail "still running 10 s after $2"
  wait "$game_pid"
  local rc=$?
  game_pid=
  [ "$rc" -eq "$1" ] || fail "exit code $rc after $2"
}

# Closing the window ends the program through its own shutdown, exit code 0.
close_ends() {
  "$xprobe" close "$win" || fail "cannot send the close request"
  ends_by 0 "$1"
  grep -q "Thanks for playing Gadwick's Tumblox!" "$work/out.txt" || fail "no farewell after $1"
}

start

# count X Y W H RRGGBB: pixels of a colour in a box of the window
count() { "$xprobe" count "$win" "$@"; }
# waits until a box holds more than N pixels of a colour
await() {
  local n=$1; shift
  for _ in $(seq 50); do
    [ "$(count "$@")" -gt "$n" ] && return 0
    sleep 0.2
  done
  return 1
}

# Text screen (80 x 25 cells of 8 x 16 shown in 800 x 600: a cell is
# 10 x 24 window pixels). Row 1 the title in white, rows 3-4 the advice
# in light red, row 7 "never sold" in yellow.
await 200 0 24 800 24 FFFFFF || fail "no white title on text row 1"
[ "$(count 0 24 800 24 FF5555)" -eq 0 ] || fail "light red on the title row"
[ "$(count 0 72 800 48 FF5555)" -gt 500 ] || fail "no light red advice on rows 3-4"
[ "$(count 0 168 800 24 FFFF55)" -gt 100 ] || fail "no yellow on row 7"
grep -q "Press a key to start." "$work/out.txt" || fail "no key prompt on standard output"

# A key starts the graphics: the menu entries in colour 194 of the game
# palette (25, 25, 63 of 63), the title picture across the top.
xdotool windowfocus --sync "$win" key space
await 300 230 245 120 115 6565FF || fail "no menu entries in the game palette"
[ "$(count 0 0 800 140 000000)" -lt 60000 ] || fail "no title picture at the top"
[ "$(count 0 24 800 24 FFFFFF)" -lt 200 ] || fail "the text screen is still shown"

# Alt+Enter with no window manager: the window keeps its size, and the
# whole picture stays in it (not the part of a full-screen-sized one).
black=$(count 0 0 800 600 000000)
for switch in 1 2; do
  xdotool key alt+Return
  sleep 1
  now=$(count 0 0 800 600 000000)
  [ "$now" -gt $((black - 2000)) ] && [ "$now" -lt $((black + 2000)) ] ||
    fail "picture cropped after Alt+Enter $switch: $now black pixels, $black before"
done

close_ends "the window was closed"

# A game: F1 pauses it, F1 plays on, F1 pauses it again, and the window
# closes while it is paused.
start
xdotool windowfocus --sync "$win" key space
await 300 230 245 120 115 6565FF || fail "no menu in the second run"
xdotool key Return
sleep 1
for key in F1 F1 F1; do
  xdotool key "$key"
  sleep 1
done
close_ends "the window was closed while the game was paused"

# The tune player in the window: the screen is only 1024 x 768, so scale 2
# becomes 1, said on stderr; its place shows on text row 4 (y 72); Esc stops it.
start --tune tunes/duel.mod --scale 2
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" -eq 800 ] && [ "$HEIGHT" -eq 600 ] || fail "tune window of $WIDTH x $HEIGHT"
grep -q "the window has scale 1" "$work/out.txt" || fail "no note of the smaller scale"
await 100 0 72 800 24 AAAAAA || fail "no place shown on text row 4"
xdotool windowfocus --sync "$win" key Escape
ends_by 0 "Esc in the tune player"
grep -q "Length: .* seconds (stopped)" "$work/out.txt" || fail "no length after Esc"
echo "PASS"
