#!/usr/bin/env bash
# What ends a network game early, on 127.0.0.1: a joiner killed (the game
# goes on without it), the host killed (the joiner stops with a message),
# and a flood of garbage datagrams at the host (nothing changes). No
# process hangs, and nothing changes in a joiner's own folder.
#   failures.sh TUMBLOX
set -uo pipefail
# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
netplay_session "$1"
for m in host joiner; do
  mkdir -p "$work/$m"
  cp "$game/players.cfg" "$work/$m/"
done
printf '500 tap Enter\n2000 tap Enter\n' >"$work/host.keys"
sums() { (cd "$work/joiner" && find . -type f | sort | xargs md5sum); }
before=$(sums)
start() { # name, options...
  local m=$1
  shift
  timeout 60 "$tumblox" --headless --home "$work/$m" --data "$game" "$@" >/dev/null 2>"$work/$m.err" &
  pids+=($!)
}

# A joiner killed: the host's game goes on to its end without it.
start host --host "$port" --expect 1 --script "$work/host.keys" --max-seconds 1800
sleep 0.3
start joiner --join "127.0.0.1:$port"
sleep 0.8
pkill -KILL -P "${pids[1]}" # the game, not its timeout
wait "${pids[0]}" || fail "the host ended with $? after its joiner was killed"
grep -q "You left the game" "$work/host.err" || fail "the host did not say the joiner left"
grep -q "stopped after 1800 virtual seconds" "$work/host.err" || fail "the host's game did not go on"
pids=()

# The host killed: the joiner stops within the silence limit, with a message.
port=$((port + 1))
start host --host "$port" --expect 1 --script "$work/host.keys" --max-seconds 36000
sleep 0.3
start joiner --join "127.0.0.1:$port"
sleep 0.8
pkill -KILL -P "${pids[0]}"
began=$SECONDS
wait "${pids[1]}"
code=$?
[ "$code" = 1 ] || fail "the joiner ended with $code when its host was killed"
[ $((SECONDS - began)) -le 15 ] || fail "the joiner took $((SECONDS - began)) s to notice"
grep -q "the host left the game\|no word from" "$work/joiner.err" || fail "the joiner gave no reason"
pids=()

# Garbage at the host's port, before and while the game runs: the game
# ends as it does without it.
port=$((port + 1))
for run in quiet flooded; do
  start host --host "$port" --expect 1 --script "$work/host.keys" --max-seconds 8 \
    --screenshot "$work/$run-host.pcx"
  sleep 0.3
  if [ $run = flooded ]; then
    for i in $(seq 1 200); do head -c $((i % 97 + 1)) /dev/urandom >/dev/udp/127.0.0.1/$port; done
  fi
  start joiner --join "127.0.0.1:$port" --screenshot "$work/$run-joiner.pcx"
  if [ $run = flooded ]; then
    for i in $(seq 1 300); do head -c $((i % 300 + 1)) /dev/urandom >/dev/udp/127.0.0.1/$port; done
  fi
  for p in "${pids[@]}"; do wait "$p" || fail "$run: a machine ended with $?"; done
  pids=()
  cmp "$work/$run-host.pcx" "$work/$run-joiner.pcx" || fail "$run: the machines ended apart"
  port=$((port + 1))
done
cmp "$work/quiet-host.pcx" "$work/flooded-host.pcx" || fail "the garbage changed the game"

# A joiner whose game shows another picture (a pixel of its title
# changed: a literal byte of the picture's run-length code, after another)
# goes out of step: both machines stop, say at which second, and keep
# their replays.
cp -r "$game" "$work/otherdata"
byte() { od -An -tu1 -j "$1" -N1 "$game/title.pcx" | tr -d ' '; }
at=60000
while [ "$(byte $((at - 1)))" -ge 192 ] || [ "$(byte "$at")" -ge 190 ]; do at=$((at + 1)); done
printf "\\$(printf %o $(($(byte "$at") + 1)))" |
  dd of="$work/otherdata/title.pcx" bs=1 seek="$at" conv=notrunc status=none
start host --host "$port" --expect 1 --script "$work/host.keys" --max-seconds 60 \
  --record "$work/host.tbx"
sleep 0.3
timeout 60 "$tumblox" --headless --home "$work/joiner" --data "$work/otherdata" \
  --join "127.0.0.1:$port" --record "$work/joiner.tbx" >/dev/null 2>"$work/joiner.err" &
pids+=($!)
for p in "${pids[@]}"; do
  wait "$p"
  code=$?
  [ "$code" = 1 ] || fail "a machine out of step ended with $code"
done
pids=()
for m in host joiner; do
  grep -q "out of step at virtual second [0-9]" "$work/$m.err" || fail "the $m did not say where"
  [ -s "$work/$m.tbx" ] || fail "the $m kept no replay"
done

[ "$before" = "$(sums)" ] || fail "the joiner's own files changed"
echo PASS
