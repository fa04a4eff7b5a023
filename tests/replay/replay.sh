#!/usr/bin/env bash
# A scripted game kept as a replay twice gives the same file; played back
# in a copy of the game folder, the replay ends on the same screen with the
# same output, and leaves that folder's files as they were.
#   replay.sh TUMBLOX
set -uo pipefail
game=$(dirname "$(realpath "$1")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
for copy in first second player; do cp -r "$game" "$work/$copy"; done

# The greeting, PLAY, then the human moves, turns and drops its pieces.
{
  echo "500 tap Enter"
  echo "2000 tap Enter"
  keys=(Left z Right Space)
  for i in $(seq 0 70); do echo "$((3000 + i * 400)) tap ${keys[i % 4]}"; done
} >"$work/keys.txt"
record() {
  (cd "$work/$1" && ./tumblox --headless --script ../keys.txt --seed 7 --max-seconds 45 \
    --record "../$1.tbx" --screenshot "../$1.pcx" >"../$1.out" 2>/dev/null) || fail "$1 run"
}
record first
record second
cmp "$work/first.tbx" "$work/second.tbx" || fail "two recordings of one script differ"
head -n1 "$work/first.tbx" | grep -qx "# Tumblox replay" || fail "no replay header"

sums() { (cd "$work/player" && find . -type f | sort | xargs md5sum); }
before=$(sums)
(cd "$work/player" && ./tumblox --headless --replay ../first.tbx --screenshot ../replayed.pcx \
  >../replayed.out 2>/dev/null) || fail "replay run"
cmp "$work/first.pcx" "$work/replayed.pcx" || fail "the replay ends on another screen"
cmp "$work/first.out" "$work/replayed.out" || fail "the replay prints something else"
[ "$before" = "$(sums)" ] || fail "the replay changed the player's files"

# The keys matter: without them the same seed ends elsewhere.
awk '/^#/ || $1 < 3000' "$work/first.tbx" >"$work/idle.tbx"
(cd "$work/player" && ./tumblox --headless --replay ../idle.tbx --screenshot ../idle.pcx \
  >/dev/null 2>&1) || fail "idle replay run"
! cmp -s "$work/first.pcx" "$work/idle.pcx" || fail "the keys made no difference"

# A replay plays on the card it was made with, whatever --sound-card says.
grep -qx "# card sb16" "$work/first.tbx" || fail "the replay does not name its card"
(cd "$work/player" && ./tumblox --headless --replay ../first.tbx --sound-card none \
  --screenshot ../nocard.pcx >/dev/null 2>&1) || fail "replay run with --sound-card none"
cmp -s "$work/first.pcx" "$work/nocard.pcx" || fail "the replay played on another card"

# A replay plays with its own BLASTER, or with none, whatever the user's:
# kept again as it plays, the header says the same.
for blaster in "A240 I7 D3" ""; do
  grep -v '^# blaster ' "$work/idle.tbx" >"$work/blaster.tbx"
  [ -n "$blaster" ] && sed -i "/^# end /a # blaster $blaster" "$work/blaster.tbx"
  (cd "$work/player" && BLASTER="A220 I5 D1" ./tumblox --headless --replay ../blaster.tbx \
    --record ../again.tbx >/dev/null 2>&1) || fail "replay run with '$blaster'"
  kept=$(sed -n 's/^# blaster //p' "$work/again.tbx")
  [ "$kept" = "$blaster" ] || fail "a replay with BLASTER '$blaster' played with '$kept'"
done
echo PASS
