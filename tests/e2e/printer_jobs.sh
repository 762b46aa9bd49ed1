# The printer's jobs and settings as the user meets them: row 24 of the
# printer dialog says why the printer is not ready (the command's own last
# error line, or that no printer is configured), a child the command leaves
# behind ends with the job, and VIMO_PRINTER_CHARSET=utf-8 gives UTF-8.
source "$(dirname "$0")/lib.sh"

cards=$E2E_DIR/kort.dat
: > "$cards"
e2e_add_card "$cards" "Hansen" "Gade 1" "Aarhus" 42
e2e_add_card "$cards" "Ærøskøbing" "Vej 3" "Ølstykke" 1000

# Starts a fresh run with VIMO_PRINTER set to $1 (unset if empty) and
# prints kort.dat.
print_with() {
  if [[ -n $1 ]]; then export VIMO_PRINTER=$1; else unset VIMO_PRINTER; fi
  e2e_print_file kort
}

# --- A command that fails at once: the dialog, and row 24 says why ------------

print_with "|echo 'lpr: køen kontor findes ikke' >&2; exit 1"
e2e_wait_for "[ Printer fejl - Check printer ]" 5
e2e_expect_at 1 24 " lpr: køen kontor findes ikke"
e2e_keys f
e2e_wait_for "* F2 - Ur *"
e2e_expect_menu_frame
e2e_keys 8
[[ $(e2e_wait_exit 10) == 0 ]] || fail "menu 8 did not end the run"

# --- A child the command leaves behind ends with the job ---------------------

# The sleep is the child left behind, not a wait.
print_with "|sleep 99 & echo \$! > '$E2E_DIR/child'; cat > '$E2E_DIR/paper'; exit 0"
e2e_wait_for "* F2 - Ur *" 10
child=$(cat "$E2E_DIR/child")
for ((i = 0; i < 100; i++)); do
  kill -0 "$child" 2> /dev/null || break
  sleep 0.05
done
if kill -0 "$child" 2> /dev/null; then
  kill "$child"
  fail "the child the command left is still running"
fi
e2e_keys 8
[[ $(e2e_wait_exit 10) == 0 ]] || fail "menu 8 did not end the run"

# --- UTF-8 for a file, when asked ---------------------------------------------

rm -f "$E2E_DIR/paper"
export VIMO_PRINTER_CHARSET=utf-8
print_with "$E2E_DIR/paper"
e2e_wait_for "* F2 - Ur *" 10
grep -q "Side 1 - Indhold af filen: kort.dat" "$E2E_DIR/paper" || fail "nothing printed"
grep -q "^Ærøskøbing .*Ølstykke" "$E2E_DIR/paper" || fail "the printout is not UTF-8"
e2e_keys 8
[[ $(e2e_wait_exit 10) == 0 ]] || fail "menu 8 did not end the run"
unset VIMO_PRINTER_CHARSET

# --- No printer at all: row 24 says what to do --------------------------------

if [[ ! -c /dev/lp0 ]]; then
  export CUPS_SERVER=$E2E_DIR/no-such-print-system.sock
  unset LPDEST PRINTER
  print_with ""
  e2e_wait_for "[ Printer fejl - Check printer ]" 10
  e2e_expect_at 1 24 " Ingen printer: sæt VIMO_PRINTER, se man vimo"
  e2e_keys x
  e2e_wait_for "[ Printer fejl - Check printer ]"
  e2e_expect_at 1 24 " Ingen printer: sæt VIMO_PRINTER, se man vimo"
  e2e_keys f
  e2e_wait_for "* F2 - Ur *"
  e2e_expect_menu_frame
  e2e_keys 8
  [[ $(e2e_wait_exit 10) == 0 ]] || fail "menu 8 did not end the run"
fi
