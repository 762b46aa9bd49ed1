# An xterm of 80x24, the size most terminal windows open at, under Xvfb.
# The program asks once for 80x25 (CSI 8;25;80 t). With its default
# resources xterm ignores that (allowWindowOps is false): the too-small
# notice comes, and nothing is given back. With allowWindowOps the window
# grows for the run and gets 80x24 back at every way out: ALT-Q, a run-time
# error, SIGTERM, and a suspend (grown again at the resume).
source "$(dirname "$0")/x11_lib.sh"

# Starts vimo in a fresh xterm of 80x24, with the xterm options given as
# arguments. The run script records the terminal's name, for the window's
# size after vimo.
start_xterm() {
  x11_end_terminal
  rm -f "$E2E_DIR"/{exitcode,tty.name,xterm.log,vimo.pid}
  cat > "$E2E_DIR/run.sh" << END
tty > tty.name
sh -c 'echo \$\$ > vimo.pid; exec "\$0"' "$E2E_VIMO"
echo \$? > exitcode.tmp
mv exitcode.tmp exitcode
exec sleep 600
END
  (cd "$E2E_DIR" && exec env -u LC_ALL LANG=C.UTF-8 xterm -l -lf xterm.log -geometry 80x24 "$@" \
    -e sh run.sh 2> /dev/null) &
  x11_terminal_pid=$!
  x11_focus
  for ((i = 0; i < 100; i++)); do [[ -s $E2E_DIR/vimo.pid ]] && break; sleep 0.05; done
  [[ -s $E2E_DIR/vimo.pid ]] || fail "vimo did not start"
}

vimo_pid() { cat "$E2E_DIR/vimo.pid"; }

# The window's size as vimo's terminal has it now: "rows columns".
window_size() { stty -F "$(cat "$E2E_DIR/tty.name")" size; }

# Waits until the window is $1 ("rows columns"), at most 5 s.
wait_for_size() {
  local i
  for ((i = 0; i < 100; i++)); do
    [[ $(window_size) == "$1" ]] && return 0
    sleep 0.05
  done
  fail "the window is $(window_size), not $1"
}

sent_count() { grep -aoF -- "$1" "$E2E_DIR/xterm.log" | wc -l; }

grow=$'\e[8;25;80t'
size_back=$'\e[8;24;80t'
allow=(-xrm 'XTerm*allowWindowOps: true')
e2e_standard_design

# --- Default resources: the request is ignored --------------------------------

start_xterm
wait_for_output "Vinduet er for lille (80x24): VIMO Vizevuri skal bruge mindst 80x25"
[[ $(sent_count "$grow") == 1 ]] || fail "the request was sent $(sent_count "$grow") times"
[[ $(window_size) == "24 80" ]] || fail "the window is $(window_size)"
kill -TERM "$(vimo_pid)"
[[ $(wait_exit) == 143 ]] || fail "SIGTERM did not end the run"
[[ $(sent_count "$size_back") == 0 ]] || fail "a window that did not grow was sent a size"

# --- allowWindowOps: grown for the run, given back at each way out ------------

start_xterm "${allow[@]}"
wait_for_output "Indtast ønske:"
[[ $(window_size) == "25 80" ]] || fail "the window did not grow: $(window_size)"
grep -qaF "Vinduet er for lille" "$E2E_DIR/xterm.log" && fail "the notice was shown"
kill -TSTP "$(vimo_pid)"
wait_for_size "24 80"
kill -CONT "$(vimo_pid)"
wait_for_size "25 80"
[[ $(sent_count "$grow") == 2 ]] || fail "asked to grow $(sent_count "$grow") times, not at start and resume"
keys alt+q
[[ $(wait_exit) == 0 ]] || fail "ALT-Q did not end the run with 0"
wait_for_size "24 80"  # after ALT-Q: the terminal takes the request in its own time

start_xterm "${allow[@]}"
wait_for_output "Indtast ønske:"
kill -TERM "$(vimo_pid)"
[[ $(wait_exit) == 143 ]] || fail "SIGTERM did not end the run"
wait_for_size "24 80"  # after SIGTERM: the terminal takes the request in its own time

head -c 100 /dev/zero >> "$E2E_DIR/design.001"
start_xterm "${allow[@]}"
[[ $(wait_exit) == 100 ]] || fail "a cut-short design.001 did not end the run with 100"
wait_for_size "24 80"  # after a run-time error
