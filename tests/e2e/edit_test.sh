# Editing cards on the real terminal: menu 4 finds a card by its name and
# changes its second field, menu 5 walks to another card and changes its
# number; afterwards the card file holds exactly those two changes.
#
#   bash tests/e2e/edit_test.sh path/to/vimo
source "$(dirname "$0")/lib.sh"


# Waits until the screen shows $3 at column $1, row $2, at most 10 s.
wait_at() {
  local i line
  for ((i = 0; i < 200; i++)); do
    line=$(e2e_screen | sed -n "${2}p")
    [[ ${line:$1-1:${#3}} == "$3" ]] && return 0
    sleep 0.05
  done
  fail "'$3' did not appear at ($1,$2) within 10 s"
}

cards=$E2E_DIR/kort.dat
e2e_add_card "$cards" "Hansen" "Gade 1" "Aarhus" 10
e2e_add_card "$cards" "Jensen" "Vej 2" "Odense" 20
e2e_add_card "$cards" "Olsen" "Torv 3" "Ærø" -30
e2e_add_card "$cards" "Åse" "Sti 4" "By" 40

expected=$E2E_DIR/expected.dat
e2e_add_card "$expected" "Hansen" "Gade 1" "Aarhus" 10
e2e_add_card "$expected" "Jensen" "Ny vej 7" "Odense" 20
e2e_add_card "$expected" "Olsen" "Torv 3" "Ærø" -1234
e2e_add_card "$expected" "Åse" "Sti 4" "By" 40

e2e_start_at_menu

# Menu 4: find Jensen and change the second field.
e2e_keys 4
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_keys kort Enter
e2e_wait_for "Indtast navn du søger på:"
e2e_keys Jensen Enter
e2e_wait_for "Ønsker du at ændre oplysninger? j/n:"
e2e_expect_at 3 2 "FIND/OPDATER"
e2e_expect_at 50 2 "Søgenavn:  Jensen"
e2e_expect_at 6 8 "Navn:"
e2e_expect_at 20 8 "Jensen"
e2e_expect_at 20 11 "Vej 2"
e2e_expect_at 20 13 "Odense"
e2e_expect_at 20 15 "20"
e2e_keys j Enter
wait_at 6 21 "Indtast nr:"
e2e_expect_at 60 11 "<< 2 - Adresse"
e2e_keys 2
e2e_wait_for "Skriv nyt Adresse:"
e2e_expect_at 2 2 "SKRIV NYE DATA"
e2e_keys "Ny vej 7" Enter
wait_at 6 21 "Indtast nr:"
e2e_keys Escape
e2e_wait_for "Indtast ønske:"
cmp -s <(head -c 95 "$cards") <(head -c 95 "$expected") || fail "menu 4 changed the first card"
cmp -s <(head -c 190 "$cards" | tail -c 95) <(head -c 190 "$expected" | tail -c 95) ||
  fail "menu 4 did not write the new second field into the second card"

# Menu 5: Enter past two cards, change the third card's number, Escape.
e2e_keys 5
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_keys kort Enter
wait_at 11 8 "Hansen"
e2e_expect_at 2 2 "ÆNDRE/OPDATERE"
e2e_expect_at 50 2 "Videre...tryk retur"
e2e_expect_at 60 15 "<< 4 - Telefon"
e2e_keys Enter
wait_at 11 8 "Jensen"
e2e_expect_at 11 11 "Ny vej 7"
e2e_keys Enter
wait_at 11 8 "Olsen"
e2e_expect_at 11 13 "Ærø"
e2e_expect_at 11 15 "-30"
e2e_keys 4
wait_at 2 2 "SKRIV NYE DATA"
# Not a number: asked again. Were it taken, the keys after it would pick
# and change the first field, which the byte check below would see.
e2e_keys 12x Enter
e2e_keys -- -1234 Enter
wait_at 2 2 "ÆNDRE/OPDATERE"  # the card screen again, with the new number
e2e_expect_at 11 15 "-1234"
e2e_keys Escape
e2e_wait_for "Indtast ønske:"

cmp "$cards" "$expected" >&2 || fail "the card file differs from the expected bytes"

# Menu 8 ends the run normally.
e2e_keys 8
code=$(e2e_wait_exit 15)
[[ $code == 0 ]] || fail "exit code $code after menu 8"
cmp -s "$cards" "$expected" || fail "the card file changed at the end of the run"
echo "PASS"
