# § and ¶, typed on the real terminal, are stored as bytes 15 and 14 hex,
# shown on the screen and printed as those bytes; Tab is no character.
source "$(dirname "$0")/lib.sh"

export VIMO_PRINTER=$E2E_DIR/paper
e2e_start_at_menu
e2e_keys 1
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line k
e2e_wait_for "Evt fil med samme navn vil blive slettet! OK? j/n:"
e2e_type_line j
e2e_wait_for "OPRETTELSE AF KARTOTEK"
e2e_keys -l "§ 12"
e2e_keys Tab
e2e_type_line "¶"
e2e_wait_for "§ 12¶"
for field in "Gade" "By" "1"; do e2e_type_line "$field"; done
e2e_wait_for "Indtast navn:"
e2e_type_line '!!!'
e2e_wait_for "Indtast ønske:"

# Name: length 5, bytes 15 20 31 32 14.
[[ $(od -An -tx1 -N6 "$E2E_DIR/k.dat" | tr -d ' \n') == 051520313214 ]] ||
  fail "the name is stored as $(od -An -tx1 -N6 "$E2E_DIR/k.dat")"

e2e_keys 3
e2e_wait_for "tast P eller S:"
e2e_keys s
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line k
e2e_wait_for "Tryk på en tast for at forsætte.."
e2e_screen | grep -qF "§ 12¶" || fail "the listing does not show § 12¶"
e2e_keys x
e2e_wait_for "Indtast ønske:"

e2e_keys 3
e2e_wait_for "tast P eller S:"
e2e_keys p
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line k
e2e_wait_for "Indtast ønske:"
grep -qF $'\x15 12\x14' "$E2E_DIR/paper" || fail "the printout does not hold the bytes 15 and 14 hex"
