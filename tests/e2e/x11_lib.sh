# Helpers for the end-to-end tests in a real terminal emulator under Xvfb,
# on top of lib.sh: the X server, focus, and waits on the emulator's log.
# Keys are real key presses (xdotool key to the focused window): xterm
# ignores synthetic events sent to a window. A test script sources this
# file with the path of the vimo binary as its first argument; it is skipped
# where the tools are missing.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for tool in xterm Xvfb xdotool; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIP: $tool is not installed" >&2
    exit 77
  fi
done

xvfb_pid=
x11_terminal_pid=
x11_cleanup() {
  [[ -z $x11_terminal_pid ]] || kill "$x11_terminal_pid" 2> /dev/null || true
  [[ -z $xvfb_pid ]] || kill "$xvfb_pid" 2> /dev/null || true
  e2e_cleanup
}
trap x11_cleanup EXIT

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3> "$E2E_DIR/display" 2> /dev/null &
xvfb_pid=$!
for ((i = 0; i < 100; i++)); do [[ -s $E2E_DIR/display ]] && break; sleep 0.05; done
[[ -s $E2E_DIR/display ]] || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$E2E_DIR/display")

# Focuses the window of the terminal emulator started as $x11_terminal_pid
# (a previous one is ended by x11_end_terminal).
x11_focus() {
  local wid
  wid=$(xdotool search --sync --pid "$x11_terminal_pid" | head -n 1)
  xdotool windowfocus --sync "$wid"
}

x11_end_terminal() {
  [[ -z $x11_terminal_pid ]] || kill "$x11_terminal_pid" 2> /dev/null || true
  x11_terminal_pid=
}

# Waits until the xterm has been sent the bytes $1 (its log is xterm.log in
# the test directory), at most $2 seconds (15); fails with $3 otherwise.
wait_for_output() {
  local limit=${2:-15} i
  for ((i = 0; i < limit * 20; i++)); do
    if grep -qaF -- "$1" "$E2E_DIR/xterm.log" 2> /dev/null; then return 0; fi
    sleep 0.05
  done
  fail "${3:-"'$1' was not drawn within $limit s"}"
}

# Prints vimo's exit code once the run script has written it, or "none".
wait_exit() {
  local i
  for ((i = 0; i < 200; i++)); do
    if [[ -f $E2E_DIR/exitcode ]]; then
      cat "$E2E_DIR/exitcode"
      return
    fi
    sleep 0.05
  done
  echo none
}

# Presses the keys $@ and waits until vimo (its pid in vimo.pid) has read a
# byte for each at least, waits for keys again and the xterm has logged
# what it wrote; once vimo has ended, not at all.
keys() {
  _e2e_mark_in "$E2E_DIR/vimo.pid"
  xdotool key --delay 60 "$@"
  _e2e_settle "$E2E_DIR/vimo.pid" $# 10 stat -c %s "$E2E_DIR/xterm.log"
}

# Whether vimo still runs.
vimo_runs() {
  local pid
  read -r pid < "$E2E_DIR/vimo.pid"
  _e2e_probe "$pid"
  [[ $_e2e_state != gone ]]
}
