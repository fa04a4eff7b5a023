#!/usr/bin/env bash
# Key press -> changed pixels, and the window's CPU, under Xvfb.
#   keylatency.sh TUMBLOX KEYLATENCY [PRESSES [GAME OPTIONS...]]
# Runs the game in a window twice. With one human and three computers: the
# share of a core the program takes on the text screen, the menu and in
# the game (10 s each). With the human alone (no specials from others):
# key press -> changed pixels for a menu key (Down, Up: the arrow at its
# new entry) and an in-game move (Left, Right: the pit, just after the
# piece fell a row), PRESSES times each (default 60).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tumblox=$(realpath "$1")
probe=$(realpath "$2")
presses=${3:-60}
shift $(($# < 3 ? $# : 3))

# shellcheck source=../scripts/xvfb.sh
source "$(dirname "$0")/../scripts/xvfb.sh"
window_session

mkdir "$work/game"
cp -r "$(dirname "$tumblox")"/. "$work/game/"
cd "$work/game" || exit 1

player() { # slot name type keys smarts
  printf 'PLAYER %s\nNAME %s\nCONTROLTYPE %s\nKEYS %s\nSMARTS %s\n' "$@"
}
you=$(player 0 You H "63 64 65 39 2C 62 2F 1E" 0)

# start_game PLAYERS: the game with that roster, its window in $win.
start_game() {
  echo "$1" >players.cfg
  ./tumblox "${extra[@]}" >"$work/out.txt" 2>&1 &
  game_pid=$!
  win=$(timeout 20 xdotool search --sync --name '^Tumblox$' | head -n1)
  [ -n "$win" ] || { echo "no window"; cat "$work/out.txt"; exit 1; }
  xdotool windowfocus --sync "$win"
  sleep 2
}

stop_game() {
  kill "$game_pid"
  wait "$game_pid" 2>/dev/null
  game_pid=
}

# shellcheck source=cpu_share.sh
source "$here/cpu_share.sh"

extra=("$@")
start_game "$you
$(player 1 Dino C "47 49 4C 4B 48 4D 4E 4F" 4)
$(player 2 Rex C "10 11 12 13 14 15 16 17" 6)
$(player 3 Ptera C "1E 1F 20 21 22 23 24 25" 8)"
cpu "text screen" "$game_pid"
xdotool key space
sleep 2
cpu "menu" "$game_pid"
xdotool key Return
sleep 3
cpu "4-player game" "$game_pid"
stop_game

start_game "$you"
xdotool key space
sleep 2
echo "menu key (Down/Up):"
"$probe" "$win" "$presses" Down 212 268 24 16 Up 212 250 24 16
xdotool key Return
sleep 3
echo "in-game move (Left/Right):"
"$probe" "$win" "$presses" sync Left 5 5 190 415 Right 5 5 190 415
