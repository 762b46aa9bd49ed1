# The installed desktop entry started as a desktop starts it: GLib's
# launcher (gio launch) reads the entry and, as Terminal=true asks, hands
# its command to a terminal. The terminal here is a stand-in named xterm
# that opens a tmux pane of 80x25 in the directory it was started in, as a
# terminal does. Launched from /tmp, the installed vimo must run in the home
# directory (one with a blank in its name, so the quoting counts) and show
# its first start there.
set -euo pipefail
build=$(realpath "${1:?usage: $0 build-directory}")
for tool in gio tmux; do
  if ! command -v $tool > /dev/null; then
    echo "SKIP: $tool is not installed" >&2
    exit 77
  fi
done
unset TMUX
export LC_ALL=C.UTF-8
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vimo-launch.XXXXXX")
socket="vimo-launch-$$-$RANDOM"
launched_tmux() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  launched_tmux kill-server 2> /dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  if launched_tmux has-session -t launched 2> /dev/null; then
    echo "--- the screen:" >&2
    launched_tmux capture-pane -p -t launched | cat -n >&2
  fi
  exit 1
}

cmake --install "$build" --prefix "$prefix" > "$prefix/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$prefix/install.log")"
entry="$prefix/share/applications/vimo.desktop"
[[ -f $entry ]] || fail "no desktop entry installed"

home="$prefix/home of a user"
mkdir "$home"
# The launcher's PATH holds the installed commands, the stand-in terminal
# and what these two need, and no other terminal the launcher might prefer.
terminal="$prefix/terminal"
mkdir "$terminal"
ln -s "$(command -v sh)" "$terminal/sh"
ln -s "$(command -v tmux)" "$terminal/tmux"
cat > "$terminal/xterm" << END_OF_TERMINAL
#!/bin/sh
# A terminal: the command after -e, in a pane, in the current directory.
printf '%s\n' "\$@" > "$prefix/terminal.args"
[ "\$1" = -e ] && shift
exec tmux -L "$socket" -f /dev/null new-session -d -s launched -x 80 -y 25 "\$@"
END_OF_TERMINAL
chmod +x "$terminal/xterm"

gio=$(command -v gio)
(cd /tmp && HOME=$home PATH="$terminal:$prefix/bin" "$gio" launch "$entry") > "$prefix/gio.log" 2>&1 ||
  fail "gio launch: $(cat "$prefix/gio.log")"
for ((i = 0; i < 100; i++)); do
  [[ -s $prefix/terminal.args ]] && break
  sleep 0.05
done
[[ -s $prefix/terminal.args ]] || fail "the launcher started no terminal: $(cat "$prefix/gio.log")"
args=$(cat "$prefix/terminal.args")
[[ $args == $'-e\nsh\n-c\ncd "$HOME" && exec vimo' ]] ||
  fail "the terminal was given the arguments: ${args//$'\n'/ | }"

# The version window, then the first start's question for the colours.
for ((i = 0; i < 300; i++)); do
  launched_tmux capture-pane -p -t launched 2> /dev/null |
    grep -qF "Filen 'design.003' (farver) er ikke fundet" && break
  sleep 0.05
done
((i < 300)) || fail "vimo did not show its first start within 15 s"
pid=$(launched_tmux display -p -t launched '#{pane_pid}')
[[ $(readlink "/proc/$pid/exe") == "$prefix/bin/vimo" ]] ||
  fail "the pane runs $(readlink "/proc/$pid/exe"), not the installed vimo"
[[ $(readlink "/proc/$pid/cwd") == "$home" ]] ||
  fail "vimo runs in $(readlink "/proc/$pid/cwd"), not in the home directory $home"

# Ended while it waits for a key.
kill -TERM "$pid"
for ((i = 0; i < 100; i++)); do
  [[ -d /proc/$pid ]] || break
  sleep 0.05
done
[[ ! -d /proc/$pid ]] || fail "vimo did not end on SIGTERM"
echo "desktop launch: vimo ran in the home directory"
