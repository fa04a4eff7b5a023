#!/usr/bin/env bash
# Machines on 127.0.0.1 play one scripted game, each typing its own
# player's keys: every machine ends on the same screen with the same
# replay, the replay plays the game again, and only the host's files
# change.
#   lockstep.sh TUMBLOX MACHINES [NET-SIM]
set -uo pipefail
tumblox=$(realpath "$1")
machines=$2
sim=${3:-}
game=$(dirname "$tumblox")
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.err; do echo "--- $f"; cat "$f"; done
  exit 1
}
port=$((20000 + $$ % 30000))
simulated=()
[ -n "$sim" ] && simulated=(--net-sim "$sim")

# Each machine's own folder: the game's roster (a human "You" and a
# computer player), and one round to a game.
for m in $(seq 0 $((machines - 1))); do
  mkdir -p "$work/home$m"
  cp "$game/players.cfg" "$work/home$m/"
done
echo "ROUNDS 1" >>"$work/home0/tumblox.cfg"
sums() { (cd "$work/home$1" && find . -type f | sort | xargs md5sum); }

# The host passes the greeting and starts a game; every machine's player
# moves, turns and drops its pieces.
{
  echo "500 tap Enter"
  echo "2000 tap Enter"
} >"$work/host.keys"
for m in $(seq 0 $((machines - 1))); do
  keys=(Left z Right Space)
  for i in $(seq 0 40); do echo "$((3000 + m * 130 + i * 400)) tap ${keys[(i + m) % 4]}"; done >>"$work/m$m.keys"
done
cat "$work/host.keys" >>"$work/m0.keys"

run() { # machine, role options...
  local m=$1
  shift
  timeout 120 "$tumblox" --headless --home "$work/home$m" --data "$game" --script "$work/m$m.keys" \
    --screenshot "$work/m$m.pcx" --record "$work/m$m.tbx" "${simulated[@]}" "$@" \
    >"$work/m$m.out" 2>"$work/m$m.err"
}
before=()
for m in $(seq 1 $((machines - 1))); do before[m]=$(sums "$m"); done
run 0 --host "$port" --expect $((machines - 1)) --max-seconds 30 --delay 20 &
pids+=($!)
sleep 0.3
for m in $(seq 1 $((machines - 1))); do
  run "$m" --join "127.0.0.1:$port" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || fail "a machine ended with $?"; done
pids=()

for m in $(seq 1 $((machines - 1))); do
  cmp "$work/m0.pcx" "$work/m$m.pcx" || fail "machine $m ends on another screen"
  cmp "$work/m0.tbx" "$work/m$m.tbx" || fail "machine $m kept another replay"
  [ "${before[m]}" = "$(sums "$m")" ] || fail "machine $m's own files changed"
done
grep -c "^NAME" "$work/m0.tbx" | grep -qx $(( machines > 2 ? machines : 2 )) ||
  fail "the replay's roster does not hold every machine's player"

# The replay plays the same game again, on any machine.
"$tumblox" --headless --home "$work/home1" --data "$game" --replay "$work/m0.tbx" \
  --screenshot "$work/replayed.pcx" >/dev/null 2>"$work/replay.err" || fail "replay run"
cmp "$work/m0.pcx" "$work/replayed.pcx" || fail "the replay ends on another screen"
echo PASS
