# Escape and the next key in one write, as a quick typist gives them within
# the escape delay, on the real terminal. At the main menu ESC h is ALT-H,
# ESC 1 is Escape and 1 (menu 1), and ESC Q is ALT-Q. In a field the line is
# cleared and the keys after the Escape are typed: "Foo", then ESC "Åse",
# is "Åse". At a yes/no question ESC n answers n.
source "$(dirname "$0")/lib.sh"

e2e_start_at_menu
e2e_keys -H 1b 68
e2e_wait_for "HJÆLPE SKÆRM - TRYK PÅ EN TAST" 5
e2e_keys x
e2e_wait_for "Indtast ønske:" 5
e2e_keys -H 1b 31
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line k
e2e_wait_for "OK? j/n:"
e2e_type_line j
e2e_wait_for "OPRETTELSE AF KARTOTEK"
e2e_keys -l Foo
e2e_wait_for "Foo" 5
e2e_keys -H 1b c3 85 73 65
e2e_wait_for "Åse" 5
e2e_screen | grep -qF "Foo" && fail "ESC Å did not clear the line"
e2e_keys Enter
e2e_type_line G
e2e_type_line B
e2e_keys -l 12
e2e_keys -H 1b 33 34 0d
e2e_wait_for "Indtast navn:"
e2e_type_line '!!!'
e2e_wait_for "Indtast ønske:"

e2e_keys 2
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line k
e2e_wait_for "TILFØJELSE AF DATA TIL KARTOTEK"
for field in Ib Sti By 7; do e2e_type_line "$field"; done
e2e_wait_for "Flere tilføjelser?  j/n:"
e2e_keys j
e2e_keys -H 1b 6e 0d
e2e_wait_for "Indtast ønske:"
e2e_expect_menu_frame

expected=$E2E_DIR/expected.dat
e2e_add_card "$expected" "Åse" "G" "B" 34
e2e_add_card "$expected" "Ib" "Sti" "By" 7
cmp "$expected" "$E2E_DIR/k.dat" || fail "k.dat holds $(od -An -c "$E2E_DIR/k.dat")"

e2e_keys -H 1b 51
code=$(e2e_wait_exit 5)
[[ $code == 0 ]] || fail "ESC Q did not end the run with 0 (exit code $code)"
e2e_expect_modes_restored
