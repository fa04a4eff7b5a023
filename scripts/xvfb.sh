# Sourced by the scripts that drive the game's window. start_xvfb DIR starts
# an X server on a free display (1024 x 768, 24 bits), exports DISPLAY and
# sets xvfb_pid; it returns 1, with the server's log, when none starts.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -s "$1/display" ] && break
    sleep 0.2
  done
  if [ ! -s "$1/display" ]; then
    cat "$1/xvfb.log"
    return 1
  fi
  export DISPLAY=:$(head -n1 "$1/display")
}

# window_session: what a script that drives the game's window starts
# with, or exit 77 (skipped) when it cannot: Xvfb and xdotool, a scratch
# folder $work removed at exit together with the game ($game_pid) and the
# server, the server started, and the game's sound sent nowhere.
window_session() {
  for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (scripts/deps test installs it)"
      exit 77
    fi
  done
  work=$(mktemp -d)
  xvfb_pid=
  game_pid=
  trap end_window_session EXIT
  if ! start_xvfb "$work"; then
    echo "SKIP: Xvfb did not start"
    exit 77
  fi
  export SDL_AUDIODRIVER=dummy
}

end_window_session() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
