#!/usr/bin/env bash
# Games on one user's folder. Two headless games at once (seeds 11 and 22)
# both keep their high scores in its file. A user's folder that cannot be
# written (a path under a regular file, which stops the superuser too) is
# told once on the error output, however many rounds fail to save, and the
# run still ends as it would.
#   shared_home.sh TUMBLOX
set -uo pipefail
tumblox=$(realpath "$1")
data=$(dirname "$tumblox")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
cd "$work" || exit 1

# The greeting, PLAY, then two rounds: drops, Esc, a key for the
# first-place box and one for the results.
{
  echo "500 tap Enter"
  echo "2000 tap Enter"
  for start in 3000 28000; do
    for i in $(seq 0 20); do echo "$((start + i * 500)) tap Space"; done
    echo "$((start + 15000)) tap Esc"
    echo "$((start + 21000)) tap Enter"
    echo "$((start + 23000)) tap Enter"
  done
} >keys.txt
play() { # play HOME SEED: a headless run on the shipped data, its errors kept
  "$tumblox" --headless --data "$data" --home "$1" --script keys.txt --seed "$2" \
    --max-seconds 55 >/dev/null 2>"${1//\//-}-$2.err"
}
entries() { grep -ao You "$1/hiscores.dat" | wc -l; }

for seed in 11 22; do
  play alone$seed $seed || fail "run alone, seed $seed"
  [ "$(entries alone$seed)" = 2 ] || fail "a run alone with seed $seed saved $(entries alone$seed) entries"
done
play shared 11 &
first=$!
play shared 22 || fail "second run at once"
wait $first || fail "first run at once"
[ "$(entries shared)" = 4 ] || fail "two runs at once kept $(entries shared) of their 4 entries"

said="the scores could not be saved in $work/plain/home"
grep -q "could not be saved" alone11-11.err && fail "a folder that can be written is told unsaved"
touch plain
play plain/home 11 || fail "a run whose folder cannot be written ends with $?"
told=$(grep -c "$said" plain-home-11.err)
[ "$told" = 1 ] || fail "told $told times"
echo PASS
