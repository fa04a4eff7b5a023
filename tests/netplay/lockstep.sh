#!/usr/bin/env bash
# Machines on 127.0.0.1 play one scripted game (and one more watches),
# each typing its own player's keys: every machine ends on the same screen
# with the same replay, which carries the host's own tune, the replay
# plays the game again, and only the host's files change.
#   lockstep.sh TUMBLOX MACHINES [NET-SIM]
set -uo pipefail
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
netplay_session "$1"
machines=$2
sim=${3:-}

# Each machine's own folder: the game's roster (a human "You" and a
# computer player), and one round to a game.
for m in $(seq 0 "$machines"); do
  mkdir -p "$work/home$m"
  cp "$game/players.cfg" "$work/home$m/"
done
echo "ROUNDS 1" >>"$work/home0/tumblox.cfg"
# The host plays a tune of its own, which every machine's replay carries.
mkdir -p "$work/home0/mine"
cp "$game/tunes/duel.mod" "$work/home0/mine/own.mod"
printf 'MOD mine\\own.mod\n' >>"$work/home0/tumblox.cfg"
# Every game starts from these (the host's game writes to its folder: the
# title picture's key, the high scores).
cp -r "$work" "$work.start"
sums() { (cd "$work/home$1" && find . -type f | sort | xargs md5sum); }

# The host passes the greeting and starts a game; every machine's player
# moves, turns and drops its pieces.
{
  echo "500 tap Enter"
  echo "2000 tap Enter"
} >"$work/host.keys"
for m in $(seq 0 "$machines"); do
  keys=(Left z Right Space)
  for i in $(seq 0 40); do echo "$((3000 + m * 130 + i * 400)) tap ${keys[(i + m) % 4]}"; done >>"$work/m$m.keys"
done
cat "$work/host.keys" >>"$work/m0.keys"

# One game of every machine, its files named <tag>-m<machine>.
play() { # tag, --net-sim's value or ""
  local tag=$1 sim=$2 m
  local simulated=()
  [ -n "$sim" ] && simulated=(--net-sim "$sim")
  for m in $(seq 0 "$machines"); do
    rm -rf "$work/home$m"
    cp -r "$work.start/home$m" "$work/home$m"
  done
  run() { # machine, role options...
    local m=$1
    shift
    timeout 120 "$tumblox" --headless --home "$work/home$m" --data "$game" \
      --script "$work/m$m.keys" --screenshot "$work/$tag-m$m.pcx" --record "$work/$tag-m$m.tbx" \
      "${simulated[@]}" "$@" >"$work/$tag-m$m.out" 2>"$work/$tag-m$m.err"
  }
  run 0 --host "$port" --expect "$machines" --max-seconds 30 --delay "$delay" &
  pids+=($!)
  sleep 0.3
  # One at a time, so each takes the same slot in every game; then a
  # watcher, who sees the same game and types nothing into it.
  for m in $(seq 1 "$machines"); do
    role=--join
    [ "$m" = "$machines" ] && role=--watch
    run "$m" "$role" "127.0.0.1:$port" &
    pids+=($!)
    for _ in $(seq 100); do
      [ "$(grep -c ' joined$' "$work/$tag-m0.err")" -ge "$m" ] && break
      sleep 0.1
    done
  done
  for p in "${pids[@]}"; do wait "$p" || fail "$tag: a machine ended with $?"; done
  pids=()
  for m in $(seq 1 "$machines"); do
    cmp "$work/$tag-m0.pcx" "$work/$tag-m$m.pcx" || fail "$tag: machine $m ends on another screen"
    cmp "$work/$tag-m0.tbx" "$work/$tag-m$m.tbx" || fail "$tag: machine $m kept another replay"
  done
  port=$((port + 1))
}
before=()
for m in $(seq 1 "$machines"); do before[m]=$(sums "$m"); done
# Over a worse network the same game, only slower: with an input delay
# that covers its round trips, it does not wait at every step.
delay=20
[ -n "$sim" ] && delay=150
play plain ""
if [ -n "$sim" ]; then
  play simulated "$sim"
  cmp "$work/plain-m0.pcx" "$work/simulated-m0.pcx" || fail "the simulated network changed the game"
  cmp "$work/plain-m0.tbx" "$work/simulated-m0.tbx" || fail "the simulated network changed the keys"
fi
for m in $(seq 1 "$machines"); do
  [ "${before[m]}" = "$(sums "$m")" ] || fail "machine $m's own files changed"
done
grep -c "^# | NAME" "$work/plain-m0.tbx" | grep -qx $((machines < 3 ? machines + 1 : 4)) ||
  fail "the replay's roster does not hold every machine's player"

grep -q '^# tune mine\\own.mod$' "$work/plain-m0.tbx" || fail "the replay does not carry the host's own tune"

# The replay plays the same game again, on any machine, without the tune.
"$tumblox" --headless --home "$work/home1" --data "$game" --replay "$work/plain-m0.tbx" \
  --screenshot "$work/replayed.pcx" >/dev/null 2>"$work/replay.err" || fail "replay run"
cmp "$work/plain-m0.pcx" "$work/replayed.pcx" || fail "the replay ends on another screen"
echo PASS
