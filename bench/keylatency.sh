#!/usr/bin/env bash
# Key press -> changed pixels, and the window's CPU, under Xvfb.
#   keylatency.sh TUMBLOX KEYLATENCY [PRESSES]
# Plays the game in a window of its own (one human, three computers) and
# measures: a menu key (Down, Up: the arrow at its new entry) and an
# in-game move (Left, Right: player 1's pit, just after the piece fell a
# row), PRESSES times each (default 60); then the share of a core the
# program takes on the text screen, the menu and in the game (10 s each).
set -uo pipefail
tumblox=$(realpath "$1")
probe=$(realpath "$2")
presses=${3:-60}

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../scripts/xvfb.sh
source "$(dirname "$0")/../scripts/xvfb.sh"
start_xvfb "$work" || exit 1
export SDL_AUDIODRIVER=dummy

mkdir "$work/game"
cp -r "$(dirname "$tumblox")"/. "$work/game/"
cd "$work/game" || exit 1
cat >players.cfg <<'PLAYERS'
PLAYER 0
NAME You
CONTROLTYPE H
KEYS 63 64 65 39 2C 62 2F 1E
SMARTS 0
PLAYER 1
NAME Dino
CONTROLTYPE C
KEYS 47 49 4C 4B 48 4D 4E 4F
SMARTS 4
PLAYER 2
NAME Rex
CONTROLTYPE C
KEYS 10 11 12 13 14 15 16 17
SMARTS 6
PLAYER 3
NAME Ptera
CONTROLTYPE C
KEYS 1E 1F 20 21 22 23 24 25
SMARTS 8
PLAYERS
./tumblox "${@:4}" >"$work/out.txt" 2>&1 &
game_pid=$!
win=$(timeout 20 xdotool search --sync --name '^Tumblox$' | head -n1)
[ -n "$win" ] || { echo "no window"; cat "$work/out.txt"; exit 1; }
xdotool windowfocus --sync "$win"

# Share of one core over 10 s, from the kernel's count of the process's
# clock ticks.
cpu() {
  local hz t0 t1
  hz=$(getconf CLK_TCK)
  t0=$(awk '{print $14 + $15}' "/proc/$game_pid/stat")
  sleep 10
  t1=$(awk '{print $14 + $15}' "/proc/$game_pid/stat")
  echo "$1: $(awk -v a="$t0" -v b="$t1" -v hz="$hz" 'BEGIN {printf "%.1f", (b - a) * 100 / hz / 10}') % of a core"
}

sleep 2
cpu "text screen"
xdotool key space
sleep 2
echo "menu key (Down/Up):"
"$probe" "$win" "$presses" Down 212 268 24 16 Up 212 250 24 16
cpu "menu"
xdotool key Return
sleep 3
cpu "4-player game"
echo "in-game move (Left/Right):"
"$probe" "$win" "$presses" sync Left 5 5 190 415 Right 5 5 190 415
