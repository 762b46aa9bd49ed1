# Two programs on one directory, each in a tmux pane of its own: adding to
# one card file in turn keeps every card of both; one program browsing and
# changing cards while the other adds changes only its own card, and a card
# the other changed meanwhile is shown again instead of written over; a file
# deleted by one while the other adds to it is not written to. The file is
# checked byte by byte after each.
source "$(dirname "$0")/lib.sh"

# Starts vimo in session $1 in the shared directory; its pid goes to pid.$1.
start_in() {
  # shellcheck disable=SC2016 # expanded by the pane's shell
  e2e_new_session -d -s "$1" -x 80 -y 25 -c "$E2E_DIR" \
    sh -c 'sh -c "echo \$\$ > pid.$1; exec \"\$0\"" "$0"; echo $? > "exit.$1"; exec sleep 600' \
    "$E2E_VIMO" "$1"
}
screen_of() { e2e_tmux capture-pane -p -t "$1"; }
keys_to() {
  local session=$1
  shift
  e2e_tmux send-keys -t "$session" "$@"
}
# Types the line $2 into session $1 and waits until its vimo has taken it.
line_to() { e2e_type_in "$1" "$E2E_DIR/pid.$1" "$2" Enter; }
wait_in() {
  local session=$1 text=$2 i
  for ((i = 0; i < 200; i++)); do
    if screen_of "$session" | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  echo "--- the screen of $session:" >&2
  screen_of "$session" | cat -n >&2
  fail "'$text' did not appear in $session"
}
# Adds one card with menu 2's entry screen open in session $1; $6 answers
# the question after it.
add_card_in() {
  local session=$1
  for field in "$2" "$3" "$4" "$5"; do line_to "$session" "$field"; done
  wait_in "$session" "Flere tilføjelser?  j/n:"
  line_to "$session" "$6"
}
# Appends to expected.dat the cards given as "NAME FIELD2 FIELD3 NUMBER".
expect_cards() {
  local card
  for card in "$@"; do
    # shellcheck disable=SC2086
    e2e_add_card "$expected" $card
  done
}
open_in() {  # menu $2 on kort.dat in session $1
  keys_to "$1" "$2"
  wait_in "$1" "Indtast filnavn < max 8 karakterer >:"
  line_to "$1" kort
}

e2e_standard_design
cards=$E2E_DIR/kort.dat
expected=$E2E_DIR/expected.dat
e2e_add_card "$cards" "Hansen" "Gade 1" "By" 1
cp "$cards" "$expected"
start_in a
start_in b
wait_in a "Indtast ønske:"
wait_in b "Indtast ønske:"

# Both add, in turn, card by card.
open_in a 2
wait_in a "TILFØJELSE AF DATA TIL KARTOTEK"
open_in b 2
wait_in b "TILFØJELSE AF DATA TIL KARTOTEK"
add_card_in a "A1" "a" "a" 11 j
add_card_in b "B1" "b" "b" 21 j
add_card_in a "A2" "a" "a" 12 n
add_card_in b "B2" "b" "b" 22 n
wait_in a "Indtast ønske:"
wait_in b "Indtast ønske:"
expect_cards "A1 a a 11" "B1 b b 21" "A2 a a 12" "B2 b b 22"
cmp "$cards" "$expected" >&2 || fail "cards added in turn by two programs are missing"

# a browses and changes the first card while b adds one; then b changes the
# second card with menu 4 while a shows it.
open_in a 5
wait_in a "Videre...tryk retur"
open_in b 2
wait_in b "TILFØJELSE AF DATA TIL KARTOTEK"
add_card_in b "B3" "b" "b" 23 n
keys_to a 2
wait_in a "SKRIV NYE DATA"
line_to a "Ny_gade"
line_to a ""
open_in b 4
wait_in b "Indtast navn du søger på:"
line_to b "A1"
wait_in b "Ønsker du at ændre oplysninger? j/n:"
line_to b j
wait_in b "Indtast nr:"
keys_to b 3
line_to b "Andet"
keys_to b Escape
wait_in b "Indtast ønske:"
keys_to a Enter  # a rewrites the card it shows: b's change is seen instead
wait_in a "Kortet er ændret af et andet program"
wait_in a "Andet"
keys_to a Escape
wait_in a "Indtast ønske:"
: > "$expected"
expect_cards "Hansen Ny_gade By 1" "A1 a Andet 11" "B1 b b 21" "A2 a a 12" "B2 b b 22" "B3 b b 23"
cmp "$cards" "$expected" >&2 || fail "browsing beside a program adding and changing lost a change"

# b deletes the file (F5) while a adds to it: a's next card is not written
# into the deleted file, and a says so.
open_in a 2
wait_in a "TILFØJELSE AF DATA TIL KARTOTEK"
add_card_in a "A3" "a" "a" 13 j
keys_to b F5
wait_in b "Indtast filnavn:"
line_to b kort
wait_in b "Slet filen 'kort' j/n:"
line_to b j
wait_in b "Indtast ønske:"
[[ ! -e $cards ]] || fail "F5 did not delete kort.dat"
for field in "A4" "a" "a" "14"; do line_to a "$field"; done
wait_in a "* Filen er ikke fundet *"
keys_to a Space
wait_in a "Indtast ønske:"
[[ ! -e $cards ]] || fail "a wrote into kort.dat after it was deleted"

keys_to a 8
keys_to b 8
for session in a b; do
  for ((i = 0; i < 200; i++)); do
    [[ -f $E2E_DIR/exit.$session ]] && break
    sleep 0.05
  done
  [[ $(cat "$E2E_DIR/exit.$session" 2> /dev/null) == 0 ]] || fail "$session did not end with 0"
done
echo "PASS"
