#!/usr/bin/env bash
# Replays of the real program's window under Xvfb: two games played in one
# run leave two replays, each of which plays back headless to its end; a
# replay played in the window says so in the title, and SIGHUP ends it
# through the game's shutdown, its folder removed.
#   window_replays.sh TUMBLOX
# Exits 77 (skipped) when no X server can be started.
set -uo pipefail
game=$(dirname "$(realpath "$1")")
fail() {
  echo "FAIL: $*"
  cat "$work/out.txt" 2>/dev/null
  exit 1
}
# shellcheck source=../../scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"
window_session
export TMPDIR="$work/tmp"
mkdir "$work/tmp"
cp -r "$game" "$work/game"
echo "NUMROUNDS 1" >>"$work/game/tumblox.cfg"
cd "$work/game" || exit 1

# Two games: PLAY, Esc ends the round, three keys through its results.
./tumblox >"$work/out.txt" 2>&1 &
game_pid=$!
win=$(timeout 20 xdotool search --sync --name '^Tumblox$' | head -n1)
[ -n "$win" ] || fail "no window titled Tumblox"
press() {
  xdotool windowfocus --sync "$win" key "$1"
  sleep "$2"
}
press space 2
for game in 1 2; do
  press Return 3
  press Escape 3
  for _ in 1 2 3; do press Return 3; done
  count=$(find replays -name '*.tbx' 2>/dev/null | wc -l)
  [ "$count" -eq "$game" ] || fail "$count replays after game $game"
done
kill -TERM "$game_pid"
wait "$game_pid"
rc=$?
game_pid=
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
for replay in replays/*.tbx; do
  ./tumblox --headless --replay "$replay" >/dev/null 2>"$work/err.txt" ||
    fail "$replay does not play back: $(cat "$work/err.txt")"
  grep -q "stopped after" "$work/err.txt" || fail "$replay does not stop at its end"
done

# A replay in the window: its title, then SIGHUP.
first=$(find replays -name '*.tbx' | sort | head -n1)
./tumblox --replay "$first" >"$work/out.txt" 2>&1 &
game_pid=$!
replay_win=$(timeout 20 xdotool search --sync --name "replay of $(basename "$first")\$" | head -n1)
[ -n "$replay_win" ] || fail "no window titled for the replay"
title=$(xdotool getwindowname "$replay_win")
[ "$title" = "Tumblox — replay of $(basename "$first")" ] || fail "window titled '$title'"
[ -n "$(ls -A "$work/tmp")" ] || fail "no replay folder while it plays"
kill -HUP "$game_pid"
wait "$game_pid"
rc=$?
game_pid=
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGHUP"
grep -q "Thanks for playing" "$work/out.txt" || fail "no farewell after SIGHUP"
[ -z "$(ls -A "$work/tmp")" ] || fail "the replay's folder is left: $(ls "$work/tmp")"
echo PASS
