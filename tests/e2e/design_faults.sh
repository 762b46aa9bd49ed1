# Design files that are not what they should be: a named pipe never hangs
# the program, an editor whose file cannot be replaced fails before its
# first question and leaves no draft, a read-only file is never replaced,
# and a failure leaves the last picture on the screen above its report.
source "$(dirname "$0")/lib.sh"

vimo_binary=$E2E_VIMO
chmod 755 "$E2E_DIR"

# Starts a fresh run in the test directory, as user nobody when $1 is
# "nobody" (root may write any file, so a read-only file needs another user).
restart() {
  e2e_tmux kill-server 2> /dev/null || true
  rm -f "$E2E_DIR/exitcode"
  if [[ $1 == nobody ]]; then
    cat > "$E2E_DIR/as-nobody" << END
#!/bin/sh
exec setpriv --reuid=65534 --regid=65534 --clear-groups -- "$vimo_binary"
END
    chmod 755 "$E2E_DIR/as-nobody"
    E2E_VIMO=$E2E_DIR/as-nobody
  else
    E2E_VIMO=$vimo_binary
  fi
  e2e_start
}

# No draft is left in the directory.
expect_no_draft() {
  local left
  left=$(find "$E2E_DIR" -name '.design.*' | tr '\n' ' ')
  [[ -z $left ]] || fail "drafts left behind: $left"
}

# $1: the exit code expected; the report follows on the screen.
expect_run_error() {
  local code
  code=$(e2e_wait_exit 10)
  [[ $code == "$1" ]] || fail "exit code $code, expected $1"
  e2e_wait_for "køretidsfejl $1"
}

command -v setpriv > /dev/null || {
  echo "SKIP: setpriv is not installed" >&2
  exit 77
}

# --- design.001 a named pipe -------------------------------------------------

e2e_standard_design
rm "$E2E_DIR/design.001"
mkfifo "$E2E_DIR/design.001"
restart root
e2e_wait_for "Filen 'design.001' (hovedmenu) er ikke fundet" 15
e2e_keys x
expect_run_error 5
e2e_screen | grep -qF "Indtast navn på overskrift" && fail "the editor asked its questions"
[[ -p $E2E_DIR/design.001 ]] || fail "the pipe was replaced"
expect_no_draft

# --- design.003 read-only -----------------------------------------------------

rm "$E2E_DIR/design.001"
e2e_standard_design
chmod 777 "$E2E_DIR"
chmod 444 "$E2E_DIR/design.003"
cp "$E2E_DIR/design.003" "$E2E_DIR/colours.before"
restart nobody
e2e_wait_for "Indtast ønske:" 15
e2e_keys F3
e2e_wait_for "DESIGN"
e2e_keys 3
expect_run_error 5
e2e_screen | grep -qF "Indtast baggrundsfarven" && fail "the editor asked its questions"
cmp -s "$E2E_DIR/design.003" "$E2E_DIR/colours.before" || fail "design.003 changed"
[[ $(stat -c %a "$E2E_DIR/design.003") == 444 ]] || fail "design.003 was replaced"
expect_no_draft

# --- a directory that takes no new file ---------------------------------------

chmod 755 "$E2E_DIR"
restart nobody
e2e_wait_for "Indtast ønske:" 15
e2e_keys F3
e2e_wait_for "DESIGN"
e2e_keys 1
expect_run_error 5
e2e_screen | grep -qF "Indtast navn på overskrift" && fail "the editor asked its questions"
expect_no_draft

# --- a cut-short design.001: the last picture stays above the report ----------

e2e_standard_design
head -c 100 /dev/zero >> "$E2E_DIR/design.001" # 356 bytes
restart root
expect_run_error 100
# The picture scrolled up two rows for the report; its title and items show.
for text in "HOVEDMENU" "Opret kartotek" "Slut"; do
  e2e_screen | grep -qF "$text" || fail "'$text' of the whole record is not shown"
done
e2e_screen | grep -qF "Version 1.00" && fail "the version window is still shown"
e2e_expect_modes_restored
