#!/usr/bin/env bash
# What --replay takes and what it refuses, with the exit code and the
# message a user sees: no room for its files, files too long to read
# (told without reading them whole), the longest replay --record writes,
# Windows line ends, a file given twice, and control bytes in a bad line.
#   refusals.sh TUMBLOX
set -uo pipefail
game=$(dirname "$(realpath "$1")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Recordings in one copy of the game folder, replays in another as it was.
cp -r "$game" "$work/recorder"
cp -r "$game" "$work/player"
tumblox="$work/player/tumblox"
cd "$work" || exit 1
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
# expect CODE MESSAGE ARGS...: the run exits with CODE and says MESSAGE
expect() {
  local code=$1 message=$2
  shift 2
  "$@" >out.txt 2>err.txt
  local rc=$?
  [ "$rc" -eq "$code" ] || fail "$* exited $rc, not $code: $(head -c 300 err.txt)"
  grep -qF -- "$message" err.txt || fail "$* did not say '$message': $(head -c 300 err.txt)"
}
run() { "$tumblox" --headless "$@"; }
record() { "$work/recorder/tumblox" --headless "$@" >/dev/null 2>&1; }

printf '500 tap Enter\n2000 tap Enter\n3000 tap Space\n' >keys.txt
record --script keys.txt --seed 5 --max-seconds 4 --record game.tbx --screenshot game.pcx ||
  fail "recording"

# No room for the replay's files: a temporary folder that is missing or a file.
touch plain
expect 1 "no room for the replay's files" env TMPDIR="$work/missing" "$tumblox" --headless --replay game.tbx
expect 1 "no room for the replay's files" env TMPDIR="$work/plain" "$tumblox" --headless --replay game.tbx

# Too long: refused with little memory, the size told before reading.
truncate -s 200M big.tbx
expect 2 "big.tbx: longer than" bash -c "ulimit -v 300000; exec $tumblox --headless --replay big.tbx"
expect 2 "/dev/zero: longer than" bash -c "ulimit -v 300000; exec $tumblox --headless --replay /dev/zero"
rm big.tbx

# The longest script of the shortest lines that grow the most, kept as a
# replay, plays back.
yes "0 tap up" | head -n "$(((1 << 20) / 9))" >longest.txt
record --script longest.txt --seed 5 --max-seconds 2 --record longest.tbx \
  --screenshot longest.pcx || fail "recording the longest script"
expect 0 "stopped after 2" run --replay longest.tbx --screenshot again.pcx
cmp -s longest.pcx again.pcx || fail "the longest replay ends on another screen"

# Windows line ends.
sed 's/$/\r/' game.tbx >crlf.tbx
expect 0 "stopped after 4" run --replay crlf.tbx --screenshot crlf.pcx
cmp -s game.pcx crlf.pcx || fail "the replay with Windows line ends ends on another screen"

# A file given twice.
{ cat game.tbx; printf '# file players.cfg\n# | PLAYER 0\n'; } >twice.tbx
expect 2 "players.cfg given twice" run --replay twice.tbx

# Control bytes of a bad line are shown escaped, never sent to the terminal.
printf '100 tap \033[2J\033]0;owned\007\n' >bad.txt
{ cat game.tbx; cat bad.txt; } >bad.tbx
for file in bad.txt bad.tbx; do
  option=--script
  [ "$file" = bad.tbx ] && option=--replay
  expect 2 'unknown key '"'"'\x1b[2J\x1b]0;owned\x07'"'" run "$option" "$file"
  if LC_ALL=C grep -q "[[:cntrl:]]" <(tr -d '\n' <err.txt); then
    fail "$option $file printed control bytes"
  fi
done
[ "$failed" -eq 0 ] && echo PASS
exit "$failed"
