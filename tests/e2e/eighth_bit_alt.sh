# A terminal that sets the eighth bit for ALT and speaks UTF-8 sends ALT-H
# as "è" (c3 a8; with SHIFT "È", c3 88) and ALT-Q as "ñ" (c3 b1; "Ñ", c3 91).
# At the main menu those are the ALT keys; typed into a card they are
# letters (code page 865 8A and A4).
source "$(dirname "$0")/lib.sh"

e2e_start_at_menu
for alt_h in "c3 a8" "c3 88"; do
  # shellcheck disable=SC2086
  e2e_keys -H $alt_h
  e2e_wait_for "HJÆLPE SKÆRM - TRYK PÅ EN TAST" 5
  e2e_keys x  # ends the help; unlisted at the menu
  e2e_wait_for "Indtast ønske:" 5
  e2e_expect_menu_frame
done

e2e_keys 1
e2e_wait_for "Indtast filnavn"
e2e_keys k Enter
e2e_wait_for "OK? j/n:"
e2e_keys j Enter
e2e_wait_for "OPRETTELSE AF KARTOTEK"
e2e_keys -H c3 a8 20 c3 b1 c3 91
e2e_keys Enter G Enter B Enter 1 Enter
e2e_keys '!!!' Enter
e2e_wait_for "Indtast ønske:"
[[ $(od -An -tx1 -N5 "$E2E_DIR/k.dat" | tr -d ' \n') == 048a20a4a5 ]] ||
  fail "'è ñÑ' is stored as $(od -An -tx1 -N5 "$E2E_DIR/k.dat"), not 04 8a 20 a4 a5"

e2e_keys -H c3 91
code=$(e2e_wait_exit 5)
[[ $code == 0 ]] || fail "Ñ at the main menu did not end the run with 0 (exit code $code)"
e2e_expect_modes_restored
