# Menu 3: a three-card file listed on the screen (S), then printed (P) to a
# file standing in for the printer, whose bytes are checked.
source "$(dirname "$0")/lib.sh"

# Blanks, $1 of them.
pad() { printf '%*s' "$1" ''; }

# add_card FILE NAME FIELD2 FIELD3 NUMBER: appends a 95-byte card.
add_card() {
  local file=$1 at
  at=$(stat -c %s "$file" 2> /dev/null || echo 0)
  head -c 95 /dev/zero >> "$file"
  _e2e_put_text "$file" "$at" 30 "$2"
  _e2e_put_text "$file" $((at + 31)) 30 "$3"
  _e2e_put_text "$file" $((at + 62)) 30 "$4"
  local n=$(($5 & 0xFFFF))
  _e2e_put_byte "$file" $((at + 93)) $((n & 0xFF))
  _e2e_put_byte "$file" $((at + 94)) $((n >> 8))
}

cards=$E2E_DIR/kort.dat
: > "$cards"
add_card "$cards" "Hansen" "Gade 1" "Aarhus" 42
add_card "$cards" "Æbelø" "Søndergade 10" "Ørsted" -7
add_card "$cards" "Olsen" "Vej 3" "Odense" 1000
cp "$cards" "$E2E_DIR/kort.before"

printer=$E2E_DIR/printer.out
export VIMO_PRINTER=$printer
e2e_start_at_menu

# --- On the screen ----------------------------------------------------------

e2e_keys 3
e2e_wait_for "tast P eller S:"
e2e_expect_at 40 8 "< P - Printer >"
e2e_expect_at 40 9 "< S - Skærm   >"
e2e_expect_at 40 11 " tast P eller S: "
e2e_keys s
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_expect_at 65 5 "FILER"
e2e_keys kort Enter
e2e_wait_for "Tryk på en tast for at forsætte.."

rule=$(pad 80 | tr ' ' -)
e2e_expect_at 1 2 " Indhold af filen: kort.dat$(pad 27)* Slut på fil * "
e2e_expect_at 1 3 "$rule"
e2e_expect_at 1 4 "Navn$(pad 20)Adresse$(pad 23)By$(pad 15)Telefon "
e2e_expect_at 1 6 "$(pad 80)"
e2e_expect_at 1 7 "Hansen$(pad 21)Gade 1$(pad 24)Aarhus$(pad 14)42 "
e2e_expect_at 1 8 "$(pad 80)"
e2e_expect_at 1 9 "Æbelø$(pad 15)Søndergade 10$(pad 24)Ørsted$(pad 14)-7 "
e2e_expect_at 1 11 "Olsen$(pad 23)Vej 3$(pad 24)Odense$(pad 12)1000 "
e2e_expect_at 1 12 "$(pad 80)"
e2e_expect_at 1 23 "$rule"
e2e_expect_at 1 24 "$(pad 25)Tryk på en tast for at forsætte.."
[[ ! -s $printer ]] || fail "the screen listing printed something"

e2e_keys x
e2e_wait_for "* F2 - Ur *"
e2e_expect_menu_frame

# --- On the printer ---------------------------------------------------------

e2e_keys 3
e2e_wait_for "tast P eller S:"
e2e_keys p
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_keys kort Enter

expected=$E2E_DIR/printer.expected
{
  printf ' Side 1 - Indhold af filen: kort.dat \r\n'
  printf '%s \r\n' "$(pad 78 | tr ' ' -)"
  printf 'Navn%sAdresse%sBy%sTelefon \r\n' "$(pad 21)" "$(pad 23)" "$(pad 11)"
  printf ' \r\n'
  printf 'Hansen%sGade 1%sAarhus%s42\r\n' "$(pad 21)" "$(pad 24)" "$(pad 13)"
  printf 'Æbelø%sSøndergade 10%sØrsted%s-7\r\n' "$(pad 15)" "$(pad 24)" "$(pad 13)"
  printf 'Olsen%sVej 3%sOdense%s1000\r\n' "$(pad 23)" "$(pad 24)" "$(pad 11)"
} | iconv -f UTF-8 -t CP865 > "$expected"

want=$(stat -c %s "$expected")
for ((i = 0; i < 200; i++)); do
  [[ $(stat -c %s "$printer" 2> /dev/null || echo 0) -ge $want ]] && break
  sleep 0.05
done
e2e_wait_for "* F2 - Ur *"
e2e_expect_menu_frame
sleep 0.2 # nothing more may follow the listing
cmp -s "$printer" "$expected" || {
  echo "--- printed:" >&2
  od -c "$printer" >&2
  fail "the printed bytes differ from the expected listing"
}
cmp -s "$cards" "$E2E_DIR/kort.before" || fail "the card file changed"

e2e_keys 8
code=$(e2e_wait_exit 10)
[[ $code == 0 ]] || fail "exit code $code"
echo "PASS: listing on the screen and on the printer"
