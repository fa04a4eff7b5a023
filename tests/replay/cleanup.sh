#!/usr/bin/env bash
# A replay stopped by Ctrl+C, SIGTERM or SIGHUP ends through the game's
# shutdown and removes its folder; at start-up, what killed runs left (a
# replay's folder, a save's temporary file) goes, a live run's stays.
#   cleanup.sh TUMBLOX
set -uo pipefail
set -m # background runs take SIGINT as a foreground one does
tumblox=$(realpath "$1")
work=$(mktemp -d)
sleeper=
trap '[ -n "$sleeper" ] && kill "$sleeper"; rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
mkdir tmp home
export TMPDIR="$work/tmp"

# A replay that lasts: its end is far away in virtual time.
"$tumblox" --headless --home home --max-seconds 1 --record short.tbx >/dev/null 2>&1
sed 's/^# end .*/# end 100000000/' short.tbx >long.tbx
for signal in INT TERM HUP; do
  "$tumblox" --headless --home home --replay long.tbx >"$signal.out" 2>"$signal.err" &
  pid=$!
  for _ in $(seq 100); do
    compgen -G "tmp/tumblox-replay-$pid-*" >/dev/null && break
    sleep 0.05
  done
  compgen -G "tmp/tumblox-replay-$pid-*" >/dev/null || fail "SIG$signal: no replay folder"
  sleep 0.2
  kill -s "$signal" "$pid"
  wait "$pid"
  rc=$?
  want=$((128 + $(kill -l "$signal")))
  [ "$rc" -eq "$want" ] || fail "SIG$signal: exit code $rc, not $want"
  grep -q "stopped by signal" "$signal.err" || fail "SIG$signal: no word of the stop"
  grep -q "Thanks for playing" "$signal.out" || fail "SIG$signal: no shutdown of the game's own"
  [ -z "$(ls -A tmp)" ] || fail "SIG$signal: left $(ls tmp)"
done

# Leftovers of a run that has ended and of one that still runs.
dead=$(sh -c 'echo $$')
sleep 60 &
sleeper=$!
mkdir -p "tmp/tumblox-replay-$dead-aaaaaa" "tmp/tumblox-replay-$sleeper-bbbbbb" home/replays
touch "tmp/tumblox-replay-$dead-aaaaaa/hiscores.dat" "tmp/tumblox-replay-x-cccccc" \
  "home/.tumblox-$dead-dddddd" "home/.tumblox-$sleeper-eeeeee" "home/replays/.tumblox-$dead-ffffff"
"$tumblox" --headless --home home --max-seconds 0.1 >/dev/null 2>&1
for gone in "tmp/tumblox-replay-$dead-aaaaaa" "home/.tumblox-$dead-dddddd" \
  "home/replays/.tumblox-$dead-ffffff"; do
  [ -e "$gone" ] && fail "$gone is still there"
done
for kept in "tmp/tumblox-replay-$sleeper-bbbbbb" "tmp/tumblox-replay-x-cccccc" \
  "home/.tumblox-$sleeper-eeeeee"; do
  [ -e "$kept" ] || fail "$kept was removed"
done
[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
