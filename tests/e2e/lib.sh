# Helpers for the end-to-end tests: the real vimo in tmux, at 80x25, in a
# fresh temporary directory. A test script sources this file with the path
# of the vimo binary as its first argument.
set -euo pipefail

E2E_VIMO=$(realpath "${1:?usage: $0 path/to/vimo}")
export LC_ALL=C.UTF-8
unset TMUX
if ! command -v tmux > /dev/null; then
  echo "SKIP: tmux is not installed" >&2
  exit 77
fi

E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vimo-e2e.XXXXXX")
E2E_SOCKET="vimo-e2e-$$-$RANDOM"
# F5 and menu 1 put card files into the desktop's trash: a trash of the
# test's own ($XDG_DATA_HOME/Trash), never the user's.
E2E_DATA_HOME=$(mktemp -d "${TMPDIR:-/tmp}/vimo-e2e-data.XXXXXX")
export XDG_DATA_HOME=$E2E_DATA_HOME

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
  e2e_tmux kill-server 2> /dev/null || true
  rm -rf "$E2E_DIR" "$E2E_DATA_HOME"
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET"
}
trap e2e_cleanup EXIT

# Starts the tmux server, unless it runs, as a child of this script (-D,
# not a daemon): the programs in its panes are then the script's
# descendants, whose system calls /proc shows it where only a tracer may
# see them (see _e2e_probe). Disowned, so that a bare `wait` in a test
# does not wait for it.
_e2e_server_pid=""
e2e_server() {
  local i
  if [[ -n $_e2e_server_pid ]]; then
    e2e_tmux list-sessions > /dev/null 2>&1 && return 0
    # One ended by kill-server: gone before the next takes its socket.
    for ((i = 0; i < 500; i++)); do
      kill -0 "$_e2e_server_pid" 2> /dev/null || break
      sleep 0.01
    done
  fi
  tmux -L "$E2E_SOCKET" -f /dev/null -D < /dev/null > /dev/null 2>&1 &
  _e2e_server_pid=$!
  disown "$_e2e_server_pid"
  for ((i = 0; i < 500; i++)); do
    e2e_tmux list-sessions > /dev/null 2>&1 && return 0
    sleep 0.01
  done
  fail "the tmux server did not start"
}
# A tmux session (new-session's arguments) on that server.
e2e_new_session() {
  e2e_server
  e2e_tmux new-session "$@"
}

# The pane as text, one line per row, trailing blanks removed.
e2e_screen() { e2e_tmux capture-pane -p -t e2e; }

fail() {
  echo "FAIL: $*" >&2
  if e2e_tmux has-session -t e2e 2> /dev/null; then
    echo "--- the screen:" >&2
    e2e_screen | cat -n >&2
  fi
  exit 1
}

# Starts vimo (with any arguments) in a tmux pane of 80x25. The pane's
# shell records `stty -g` before and after the run, vimo's pid and its exit
# code, and then prints "PROMPT> " where a shell prompt would come; its
# closing sleep keeps the pane, and what the run left on it, until the test
# ends.
e2e_start() {
  cat > "$E2E_DIR/run.sh" << END_OF_RUNNER
stty -g > stty.before
sh -c 'echo \$\$ > vimo.pid; exec "\$0" "\$@"' "$E2E_VIMO" "\$@"
echo \$? > exitcode.tmp
stty -g > stty.after
mv exitcode.tmp exitcode
printf 'PROMPT> '
exec sleep 600
END_OF_RUNNER
  e2e_new_session -d -s e2e -x 80 -y 25 -c "$E2E_DIR" sh ./run.sh "$@"
}

# Waits until the screen shows the text $1, at most $2 seconds (10).
e2e_wait_for() {
  local text=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if e2e_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  fail "'$text' did not appear within $limit s"
}

# Waits for vimo to end, at most $1 seconds (10), and prints its exit code.
e2e_wait_exit() {
  local limit=${1:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if [[ -f $E2E_DIR/exitcode ]]; then
      cat "$E2E_DIR/exitcode"
      return 0
    fi
    sleep 0.05
  done
  fail "vimo did not end within $limit s"
}

e2e_keys() { e2e_tmux send-keys -t e2e "$@"; }

# --- Waiting for what was typed to be taken ----------------------------------

# shellcheck source=input_wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/input_wait.sh"
# shellcheck source=file_bytes.sh
source "$(dirname "${BASH_SOURCE[0]}")/file_bytes.sh"

# The picture of tmux pane $1: its cells, colours and cursor.
_e2e_picture() {
  e2e_tmux capture-pane -p -e -t "$1" \; display-message -p -t "$1" '#{cursor_x},#{cursor_y}'
}

# e2e_settle_in PANE PID_FILE [BYTES [LIMIT]]: _e2e_settle for the program in
# tmux pane PANE; BYTES 0 and LIMIT 10 s unless given.
e2e_settle_in() { _e2e_settle "$2" "${3:-0}" "${4:-10}" _e2e_picture "$1"; }

# e2e_type_in PANE PID_FILE TEXT [Enter]: types TEXT as it stands (and Enter,
# if asked) into PANE and waits until its program has taken it all.
e2e_type_in() {
  local pane=$1 pid_file=$2 text=$3 bytes
  bytes=$(_e2e_bytes "$text")
  _e2e_mark_in "$pid_file"
  [[ -z $text ]] || e2e_tmux send-keys -t "$pane" -l -- "$text"
  if [[ ${4:-} == Enter ]]; then
    e2e_tmux send-keys -t "$pane" Enter
    bytes=$((bytes + 1))
  fi
  e2e_settle_in "$pane" "$pid_file" "$bytes"
}

# Types $1 as it stands into vimo's pane, and waits until vimo has taken it.
e2e_type() { e2e_type_in e2e "$E2E_DIR/vimo.pid" "$1"; }
# Types the line $1 as it stands, then Enter, and waits until vimo has taken
# it: it has read every byte, waits for keys again, and its answer is on the
# screen. An Enter that changes nothing on the screen is waited for alike.
e2e_type_line() { e2e_type_in e2e "$E2E_DIR/vimo.pid" "$1" Enter; }
# Waits until vimo waits for keys and its picture stands still.
e2e_settle() {
  _e2e_mark_in "$E2E_DIR/vimo.pid"
  e2e_settle_in e2e "$E2E_DIR/vimo.pid"
}

e2e_vimo_pid() { cat "$E2E_DIR/vimo.pid"; }

# Checks that the screen shows $3 at column $1, row $2 (from 1).
e2e_expect_at() {
  local column=$1 row=$2 text=$3 line got
  line=$(e2e_screen | sed -n "${row}p")
  got=${line:column-1:${#text}}
  while ((${#got} < ${#text})); do got+=" "; done
  [[ $got == "$text" ]] || fail "at ($column,$row): expected '$text', found '$got'"
}

# The terminal modes after the run are those before it.
e2e_expect_modes_restored() {
  [[ -s $E2E_DIR/stty.before && -s $E2E_DIR/stty.after ]] || fail "stty records missing"
  cmp -s "$E2E_DIR/stty.before" "$E2E_DIR/stty.after" ||
    fail "terminal modes changed: $(cat "$E2E_DIR/stty.before") -> $(cat "$E2E_DIR/stty.after")"
}

# The main menu's frame, given a moment to be drawn whole. $1: rows the
# picture has scrolled up since (0); rows scrolled off are not checked.
e2e_expect_menu_frame() {
  local i
  for ((i = 0; i < 40; i++)); do
    if (_e2e_menu_frame "$@") > /dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  _e2e_menu_frame "$@"
}

_e2e_menu_frame() {
  local up=${1:-0} dashes item
  _at() { if (($2 - up >= 1)); then e2e_expect_at "$1" $(($2 - up)) "$3"; fi; }
  dashes=$(printf '%080d' 0 | tr 0 -)
  _at 1 3 "$dashes"
  _at 1 23 "$dashes"
  _at 65 2 "* F1 - Pause *"
  _at 2 24 "* F2 - Ur * "
  _at 27 24 "* F3 - Ændring af design * "
  _at 67 24 "* I - INFO * "
  for item in 1 2 3 4 5 6 7 8; do _at 6 $((7 + item)) "$item -"; done
  _at 6 17 "Indtast ønske: "
}

# Starts vimo on a complete design and waits for the main menu.
e2e_start_at_menu() {
  e2e_standard_design
  e2e_start "$@"
  e2e_wait_for "Indtast ønske:" 15
}

# Starts a fresh run and prints the card file $1 (menu 3, P), up to the
# printer's test write.
e2e_print_file() {
  e2e_tmux kill-server 2> /dev/null || true
  rm -f "$E2E_DIR/exitcode"
  e2e_start_at_menu
  e2e_keys 3
  e2e_wait_for "tast P eller S:"
  e2e_keys p
  e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
  e2e_keys "$1" Enter
}

# --- Design files -----------------------------------------------------------

# Writes byte value $3 (0-255) at offset $2 of file $1.
# e2e_design_files BACKGROUND TEXT_COLOUR HEADING TITLE ITEM1 .. ITEM8 LABEL1 .. LABEL4
# Writes the design files into the test directory, so that a start there
# finds the design made.
e2e_design_files() { e2e_design_files_in "$E2E_DIR" "$@"; }

# A complete design: yellow on blue, Danish menu texts.
e2e_standard_design() {
  e2e_design_files 1 14 "VIMO KARTOTEK" "HOVEDMENU" \
    "Opret kartotek" "Tilføj kort" "Vis kort" "Find og ret" "Udskriv" "Sortér" "Udtag" \
    "Slut" "Navn" "Adresse" "By" "Telefon"
}

# --- Card files -------------------------------------------------------------

# e2e_add_card FILE NAME FIELD2 FIELD3 NUMBER: appends one 95-byte card (the
# texts UTF-8, stored in code page 865; the number little-endian).
e2e_add_card() {
  local file=$1 at n=$(($5 & 0xFFFF))
  at=$(stat -c %s "$file" 2> /dev/null || echo 0)
  head -c 95 /dev/zero >> "$file"
  _e2e_put_text "$file" "$at" 30 "$2"
  _e2e_put_text "$file" $((at + 31)) 30 "$3"
  _e2e_put_text "$file" $((at + 62)) 30 "$4"
  _e2e_put_byte "$file" $((at + 93)) $((n & 0xFF))
  _e2e_put_byte "$file" $((at + 94)) $((n >> 8))
}

# Blanks, $1 of them.
e2e_pad() { printf '%*s' "$1" ''; }
