# Menu 3: a three-card file listed on the screen (S), then printed (P) to a
# file standing in for the printer, whose bytes are checked.
source "$(dirname "$0")/lib.sh"



cards=$E2E_DIR/kort.dat
: > "$cards"
e2e_add_card "$cards" "Hansen" "Gade 1" "Aarhus" 42
e2e_add_card "$cards" "Æbelø" "Søndergade 10" "Ørsted" -7
e2e_add_card "$cards" "Olsen" "Vej 3" "Odense" 1000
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

rule=$(e2e_pad 80 | tr ' ' -)
e2e_expect_at 1 2 " Indhold af filen: kort.dat$(e2e_pad 27)* Slut på fil * "
e2e_expect_at 1 3 "$rule"
e2e_expect_at 1 4 "Navn$(e2e_pad 20)Adresse$(e2e_pad 23)By$(e2e_pad 15)Telefon "
e2e_expect_at 1 6 "$(e2e_pad 80)"
e2e_expect_at 1 7 "Hansen$(e2e_pad 21)Gade 1$(e2e_pad 24)Aarhus$(e2e_pad 14)42 "
e2e_expect_at 1 8 "$(e2e_pad 80)"
e2e_expect_at 1 9 "Æbelø$(e2e_pad 15)Søndergade 10$(e2e_pad 24)Ørsted$(e2e_pad 14)-7 "
e2e_expect_at 1 11 "Olsen$(e2e_pad 23)Vej 3$(e2e_pad 24)Odense$(e2e_pad 12)1000 "
e2e_expect_at 1 12 "$(e2e_pad 80)"
e2e_expect_at 1 23 "$rule"
e2e_expect_at 1 24 "$(e2e_pad 25)Tryk på en tast for at forsætte.."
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
  printf '%s \r\n' "$(e2e_pad 78 | tr ' ' -)"
  printf 'Navn%sAdresse%sBy%sTelefon \r\n' "$(e2e_pad 21)" "$(e2e_pad 23)" "$(e2e_pad 11)"
  printf ' \r\n'
  printf 'Hansen%sGade 1%sAarhus%s42\r\n' "$(e2e_pad 21)" "$(e2e_pad 24)" "$(e2e_pad 13)"
  printf 'Æbelø%sSøndergade 10%sØrsted%s-7\r\n' "$(e2e_pad 15)" "$(e2e_pad 24)" "$(e2e_pad 13)"
  printf 'Olsen%sVej 3%sOdense%s1000\r\n' "$(e2e_pad 23)" "$(e2e_pad 24)" "$(e2e_pad 11)"
} | iconv -f UTF-8 -t CP865 > "$expected"

want=$(stat -c %s "$expected")
for ((i = 0; i < 200; i++)); do
  [[ $(stat -c %s "$printer" 2> /dev/null || echo 0) -ge $want ]] && break
  sleep 0.05
done
e2e_wait_for "* F2 - Ur *"
e2e_expect_menu_frame
# Nothing more may follow the listing: no event marks an absence, so the
# printer file is given a moment to show anything that would.
sleep 0.2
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
