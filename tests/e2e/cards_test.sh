# Card files on the real terminal: menu 1 creates a file with two cards,
# menu 2 adds a third, and the file holds exactly those cards. Then the
# session is killed in the middle of a card: every completed card is there.
source "$(dirname "$0")/lib.sh"

e2e_start_at_menu

# Menu 1: create kunder.dat with two cards.
e2e_keys 1
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line kunder
e2e_wait_for "Evt fil med samme navn vil blive slettet! OK? j/n:"
e2e_type_line j
e2e_wait_for "OPRETTELSE AF KARTOTEK"
for field in "Hansen" "Storgade 1" "Ærøskøbing" "1234" "Jensen" "Vej 2" "Odense" "-5"; do
  e2e_type_line "$field"
done
e2e_wait_for "Indtast navn:"
e2e_type_line '!!!'
e2e_wait_for "Indtast ønske:"

# Menu 2: add one card.
e2e_keys 2
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_expect_at 65 8 "kunder.dat"
e2e_type_line kunder
e2e_wait_for "TILFØJELSE AF DATA TIL KARTOTEK"
for field in "Olsen" "Torv 3" "Ry" "\$1F"; do e2e_type_line "$field"; done
e2e_wait_for "Flere tilføjelser?  j/n:"
e2e_type_line n
e2e_wait_for "Indtast ønske:"

expected=$E2E_DIR/expected.dat
e2e_add_card "$expected" "Hansen" "Storgade 1" "Ærøskøbing" 1234
e2e_add_card "$expected" "Jensen" "Vej 2" "Odense" -5
e2e_add_card "$expected" "Olsen" "Torv 3" "Ry" 31
cmp "$expected" "$E2E_DIR/kunder.dat" || fail "kunder.dat differs from the cards typed"

# One more card, then the terminal goes away while the next one is typed.
e2e_keys 2
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line kunder
e2e_wait_for "TILFØJELSE AF DATA TIL KARTOTEK"
for field in "Ib" "Sti 4" "By" "7"; do e2e_type_line "$field"; done
e2e_wait_for "Flere tilføjelser?  j/n:"
e2e_type_line j
e2e_type_line "Halvfærdig"
e2e_type "Gade"
e2e_tmux kill-server
for ((i = 0; i < 200; i++)); do
  kill -0 "$(e2e_vimo_pid)" 2> /dev/null || break
  sleep 0.05
done
! kill -0 "$(e2e_vimo_pid)" 2> /dev/null || fail "vimo still runs 10 s after its terminal went away"
e2e_add_card "$expected" "Ib" "Sti 4" "By" 7
cmp "$expected" "$E2E_DIR/kunder.dat" || fail "completed cards lost when the terminal went away"
