#!/usr/bin/env bash
# The staged game folder follows data/: a shipped file saved again in data/
# is staged again by the next build, over whatever the game folder held,
# while a file the game or its player changes (the roster) is left as it is.
#   staged_data.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build=$2
game=$build/game
saved=$(mktemp -d)
cp "$game/players.cfg" "$saved/players.cfg"
restore() {
  cp "$saved/players.cfg" "$game/players.cfg"
  rm -rf "$saved"
}
trap restore EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

echo "an older text" >"$game/TROUBLE.TXT"
touch "$source_dir/data/TROUBLE.TXT" "$source_dir/data/players.cfg"
echo "PLAYER 0 the player's own" >"$game/players.cfg"
cmake --build "$build" --target tumblox >/dev/null || fail "the build failed"
cmp -s "$game/TROUBLE.TXT" "$source_dir/data/TROUBLE.TXT" || fail "TROUBLE.TXT was not staged again"
grep -q "the player's own" "$game/players.cfg" || fail "the player's roster was overwritten"
echo "PASS"
