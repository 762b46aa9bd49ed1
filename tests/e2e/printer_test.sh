# The printer seen as the user sees it: the box stays on the screen while a
# slow command takes the listing, a command that cannot start is "not
# ready", a path that cannot be opened says why on row 24, and one that
# fails after the listing ends the run with error 160
# and its status, the last picture left above the report and the
# command's own last error line below it.
source "$(dirname "$0")/lib.sh"

cards=$E2E_DIR/kort.dat
: > "$cards"
e2e_add_card "$cards" "Hansen" "Gade 1" "Aarhus" 42
e2e_add_card "$cards" "Olsen" "Vej 3" "Odense" 1000
cp "$cards" "$E2E_DIR/kort.before"
box="* Filen: kort.dat skrives til printer *"

# Starts a fresh run with VIMO_PRINTER set to $1 (unset if empty) and
# prints kort.dat.
print_with() {
  if [[ -n $1 ]]; then export VIMO_PRINTER=$1; else unset VIMO_PRINTER; fi
  e2e_print_file kort
}

# --- A command that reads slowly ---------------------------------------------

print_with "|sleep 3; cat > '$E2E_DIR/paper'"
e2e_wait_for "$box" 2
e2e_wait_for "Venter på printeren:" 3
e2e_screen | grep -qF "$box" || fail "the box went while waiting"
e2e_wait_for "* F2 - Ur *" 10
grep -q "Side 1 - Indhold af filen: kort.dat" "$E2E_DIR/paper" || fail "nothing printed"
e2e_keys 8
[[ $(e2e_wait_exit 10) == 0 ]] || fail "menu 8 did not end the run"

# --- A command that cannot start --------------------------------------------

print_with "|/no/such/spooler"
e2e_wait_for "[ Printer fejl - Check printer ]" 5
e2e_keys f
e2e_wait_for "* F2 - Ur *"
e2e_expect_menu_frame
e2e_keys 8
[[ $(e2e_wait_exit 10) == 0 ]] || fail "menu 8 did not end the run"

# --- A path that cannot be opened says why on row 24 -------------------------

print_with "$E2E_DIR/no/such/dir/print.out"
e2e_wait_for "[ Printer fejl - Check printer ]" 5
e2e_screen | sed -n 24p | grep -qF "$E2E_DIR/no/such/dir/print.out: mappen findes ikke" ||
  fail "row 24 does not say why: $(e2e_screen | sed -n 24p)"

# --- A command that fails after taking the listing ---------------------------

print_with "|cat > /dev/null; exit 5"
code=$(e2e_wait_exit 10)
[[ $code == 160 ]] || fail "exit code $code, expected 160"
e2e_wait_for "køretidsfejl 160"
e2e_screen | grep -qF "status 5" || fail "the report does not give the command's status"
e2e_screen | grep -qF "$box" || fail "the last picture is not above the report"
cmp -s "$cards" "$E2E_DIR/kort.before" || fail "the card file changed"
e2e_expect_modes_restored

# --- What a failing command said, after the report ----------------------------

print_with "|cat > /dev/null; echo 'lpr: ingen papir i bakke 2' >&2; exit 6"
code=$(e2e_wait_exit 10)
[[ $code == 160 ]] || fail "exit code $code, expected 160"
e2e_wait_for "PROMPT>"
e2e_screen | grep -qF "køretidsfejl 160" || fail "no report"
e2e_screen | grep -B1 "^PROMPT>" | head -1 | grep -qx "lpr: ingen papir i bakke 2" ||
  fail "the command's last error line does not follow the report"
