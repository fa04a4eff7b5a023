# Sourced by the scripts that drive the game's window: start_xvfb DIR starts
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
