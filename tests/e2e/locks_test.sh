# Another program (tests/helpers/lock_holder) holds an fcntl lock on the
# card file: the whole file, one card, or a shared lock. vimo waits for it
# while it reads keys, says so on row 24 after a second, goes on at once
# when the lock goes, gives the command up on Escape (nothing written) and
# ends on ALT-Q. Readers are not held up by a shared lock.
source "$(dirname "$0")/lib.sh"
HOLDER=$(realpath "${2:?usage: $0 path/to/vimo path/to/lock_holder}")
NOTICE="Filen er låst af et andet program - Esc: fortryd"
cards=$E2E_DIR/kort.dat
expected=$E2E_DIR/expected.dat

# hold shared|exclusive OFFSET LENGTH: another program takes the lock.
hold() {
  rm -f "$E2E_DIR/ready" "$E2E_DIR/release"
  "$HOLDER" "$cards" "$1" "$2" "$3" "$E2E_DIR/ready" "$E2E_DIR/release" &
  holder=$!
  local i
  for ((i = 0; i < 250; i++)); do
    [[ -f $E2E_DIR/ready ]] && return 0
    sleep 0.02
  done
  fail "the other program did not get its lock"
}
release() {
  touch "$E2E_DIR/release"
  wait "$holder" || fail "the other program failed"
}
line() { e2e_type_line "$1"; }
open_file() {  # menu $1 on kort.dat
  e2e_keys "$1"
  e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
  line kort
}
expect_notice() {
  e2e_wait_for "$NOTICE" 5
  e2e_expect_at 2 24 "$NOTICE"
}
expect_cards_kept() {
  cmp -s "$cards" "$expected" || fail "the card file changed: $1"
}

e2e_standard_design
e2e_add_card "$cards" "Hansen" "Gade 1" "By" 1
e2e_add_card "$cards" "Jensen" "Vej 2" "By" 2
cp "$cards" "$expected"
e2e_start
e2e_wait_for "Indtast ønske:" 15

# Menu 2 with the whole file held: it waits before the entry form and goes
# on when the lock goes.
hold exclusive 0 0
open_file 2
expect_notice
e2e_screen | grep -qF "TILFØJELSE" && fail "the entry form was drawn while the file was held"
release
e2e_wait_for "TILFØJELSE AF DATA TIL KARTOTEK" 2
e2e_screen | grep -qF "$NOTICE" && fail "the notice stayed after the lock went"
for field in Olsen "Sti 3" By 3; do line "$field"; done
e2e_wait_for "Flere tilføjelser?  j/n:"
line n
e2e_wait_for "Indtast ønske:"
e2e_add_card "$expected" "Olsen" "Sti 3" "By" 3
expect_cards_kept "the card added after the wait is not as typed"

# One card held: browsing waits at its first read; Escape gives it up.
hold exclusive 95 95
open_file 5
expect_notice
e2e_keys Escape
e2e_wait_for "Indtast ønske:" 3
e2e_expect_menu_frame
release
expect_cards_kept "browsing given up"

# Finding waits for a write lock and goes on when it goes; sorting is
# given up.
hold exclusive 0 0
e2e_keys 4
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
line kort
e2e_wait_for "Indtast navn du søger på:"
line Jensen
expect_notice
release
e2e_wait_for "Ønsker du at ændre oplysninger? j/n:" 2
line n
e2e_wait_for "Indtast ønske:"
hold exclusive 0 0
open_file 6
expect_notice
e2e_keys Escape
e2e_wait_for "Indtast ønske:" 3
release
expect_cards_kept "finding and sorting"

# A shared lock (a reader) holds up no listing, but adding waits for it;
# ALT-Q ends the run there, nothing written.
hold shared 0 0
e2e_keys 3
e2e_wait_for "tast P eller S:"
e2e_keys S
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
line kort
e2e_wait_for "Olsen" 2
e2e_screen | grep -qF "$NOTICE" && fail "a listing waited for a shared lock"
e2e_keys Space
e2e_wait_for "Indtast ønske:"
open_file 2
expect_notice
e2e_keys M-q
code=$(e2e_wait_exit 3)
[[ $code == 0 ]] || fail "ALT-Q while waiting ended with $code"
release
expect_cards_kept "ALT-Q while waiting"
e2e_expect_modes_restored
echo "PASS"
