# Sourced by the network game tests: netplay_session TUMBLOX sets $tumblox,
# the staged game folder $game, a scratch folder $work (removed at exit,
# with $work.start), $pids (killed at exit) and a first $port from the
# process's number. fail TEXT says it, shows every machine's error output
# and exits 1.
netplay_session() {
  tumblox=$(realpath "$1")
  game=$(dirname "$tumblox")
  work=$(mktemp -d)
  pids=()
  port=$((20000 + $$ % 30000))
  trap 'kill -9 "${pids[@]}" 2>/dev/null; rm -rf "$work" "$work.start"' EXIT
}

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.err; do echo "--- $f"; cat "$f"; done
  exit 1
}
