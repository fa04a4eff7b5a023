#!/usr/bin/env bash
# A game whose settings name a tune of the user's own (in the user's
# folder, over the game's data) kept as a replay and played back with the
# user's folder as it was: the replay reaches that tune, ends on the same
# screen with the same output, and writes nothing into either folder. A
# FIFO among the data's tunes is no obstacle. The replay carries the tune:
# played in a home without it, or with another file under its name, it
# ends the same. A replay of the shipped tunes alone carries none.
#   user_files.sh TUMBLOX
set -uo pipefail
tumblox=$(realpath "$1")
game=$(dirname "$tumblox")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
mkdir -p "$work/home/mine" "$work/tmp"
cp -r "$game" "$work/data"
rm "$work/data/tumblox"
mkfifo "$work/data/tunes/pipe.mod"
cp "$work/data/tunes/duel.mod" "$work/home/mine/own.mod"
printf 'MOD mine\\own.mod\nNUMROUNDS 1\n' >"$work/home/tumblox.cfg"
cp -r "$work/home" "$work/recorder"
{
  echo "500 tap Enter"
  echo "2000 tap Enter"
  for i in $(seq 0 40); do echo "$((3000 + i * 300)) tap Space"; done
} >"$work/keys.txt"
play() { # play NAME HOME ARGS...: a headless run in the two folders
  local name=$1 home=$2
  shift 2
  (cd "$work" && TMPDIR="$work/tmp" "$tumblox" --headless --data data --home "$home" \
    --screenshot "$name.pcx" "$@" >"$name.out" 2>/dev/null) || fail "$name run"
}
play recorded recorder --script keys.txt --seed 11 --max-seconds 30 --record game.tbx

sums() { (cd "$work" && find home data -type f | sort | xargs md5sum); }
before=$(sums)
play replayed home --replay game.tbx
cmp -s "$work/recorded.pcx" "$work/replayed.pcx" || fail "the replay ends on another screen"
cmp -s "$work/recorded.out" "$work/replayed.out" || fail "the replay prints something else"
[ "$before" = "$(sums)" ] || fail "the replay wrote into the user's or the game's folder"
[ -z "$(ls -A "$work/tmp")" ] || fail "the replay left its files behind"

cp -r "$work/home" "$work/bare" && rm "$work/bare/mine/own.mod"
cp -r "$work/home" "$work/other" && cp "$work/data/tunes/calm.mod" "$work/other/mine/own.mod"
for home in bare other; do
  play "$home" "$home" --replay game.tbx
  cmp -s "$work/recorded.pcx" "$work/$home.pcx" || fail "the replay in the $home home ends on another screen"
done
grep -q '^# tune mine\\own.mod$' "$work/game.tbx" || fail "the replay names no tune it carries"

printf 'MOD tunes\\duel.mod\nNUMROUNDS 1\n' >"$work/recorder/tumblox.cfg"
play shipped recorder --script keys.txt --seed 11 --max-seconds 5 --record shipped.tbx
! grep -q '^# tune ' "$work/shipped.tbx" || fail "a replay of the shipped tunes carries one"
echo PASS
