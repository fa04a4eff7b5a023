#!/usr/bin/env bash
# A network game over loopback, under Xvfb: key press on the joiner ->
# changed pixels on the joiner's screen (the input delay at its default),
# beside the same move in a local game; and the share of a core a
# networked game's host and joiner take, beside a local game's.
#   net_latency.sh TUMBLOX KEYLATENCY [PRESSES]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tumblox=$(realpath "$1")
probe=$(realpath "$2")
presses=${3:-60}
game=$(dirname "$tumblox")
work=$(mktemp -d)
pids=()
xvfb=
cleanup() {
  kill "${pids[@]}" 2>/dev/null
  wait 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb"
  rm -rf "$work"
}
trap cleanup EXIT
# Two windows side by side.
Xvfb -displayfd 3 -screen 0 1700x700x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
export DISPLAY=:$(head -n1 "$work/display") SDL_AUDIODRIVER=dummy
port=$((20000 + $$ % 30000))

you='PLAYER 0
NAME You
CONTROLTYPE H
KEYS 63 64 65 39 2C 62 2F 1E
SMARTS 0'
dino='PLAYER 1
NAME Dino
CONTROLTYPE C
KEYS 47 49 4C 4B 48 4D 4E 4F
SMARTS 4'
for m in local host joiner; do mkdir -p "$work/$m"; done
printf '%s\n%s\n' "$you" "$dino" >"$work/local/players.cfg"
echo "$you" >"$work/host/players.cfg"
echo "$you" >"$work/joiner/players.cfg"

# start NAME OPTIONS...: the game in a window at x, its window in win[NAME].
declare -A win pid
start() {
  local name=$1 x=$2
  shift 2
  "$tumblox" --home "$work/$name" --data "$game" "$@" >"$work/$name.out" 2>&1 &
  pid[$name]=$!
  pids+=($!)
  local w=
  for _ in $(seq 100); do
    w=$(xdotool search --pid "${pid[$name]}" 2>/dev/null | tail -n1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || { echo "no window for $name"; cat "$work/$name.out"; exit 1; }
  sleep 0.5
  xdotool windowmove "$w" "$x" 0
  win[$name]=$w
}
keys() { # window, keys...
  local w=$1
  shift
  xdotool windowfocus --sync "$w"
  for k in "$@"; do
    xdotool key "$k"
    sleep 1.5
  done
}
# shellcheck source=cpu_share.sh
source "$here/cpu_share.sh"
window_of() { # the game's window once the waiting screen's has gone
  local w=
  for _ in $(seq 100); do
    w=$(xdotool search --pid "$1" 2>/dev/null | tail -n1)
    [ -n "$w" ] && [ "$w" != "$2" ] && break
    sleep 0.1
  done
  echo "$w"
}

# The local game: You and a computer player, as two machines will be.
start local 0
keys "${win[local]}" space Return
sleep 2
cpu "local game, 2 players" "${pid[local]}"
echo "local game, in-game move (Left/Right):"
xdotool windowfocus --sync "${win[local]}"
"$probe" "${win[local]}" "$presses" sync Left 5 5 190 415 Right 5 5 190 415
kill "${pid[local]}"

# The network game: the host's You and the joiner's You.
start host 0 --host "$port"
start joiner 850 --join "127.0.0.1:$port"
sleep 1
waiting=${win[host]}
keys "$waiting" Return
win[host]=$(window_of "${pid[host]}" "$waiting")
win[joiner]=$(window_of "${pid[joiner]}" "${win[joiner]}")
xdotool windowmove "${win[host]}" 0 0
xdotool windowmove "${win[joiner]}" 850 0
keys "${win[host]}" space Return
sleep 2
cpu "network game, host" "${pid[host]}" &
measuring=$!
cpu "network game, joiner" "${pid[joiner]}"
wait "$measuring"
echo "network game, joiner's in-game move (Left/Right), delay $(grep -o 'delay [0-9]* ms' "$work/joiner.out" || echo default):"
xdotool windowfocus --sync "${win[joiner]}"
"$probe" "${win[joiner]}" "$presses" sync Left 205 5 190 415 Right 205 5 190 415
# Waits of virtual time for the other machine's keys (the first, at the
# start, cannot be helped).
kill "${pid[joiner]}" "${pid[host]}"
wait "${pid[joiner]}" "${pid[host]}" 2>/dev/null
for m in host joiner; do echo "$m: $(grep -o 'waited [0-9]* times' "$work/$m.out")"; done
