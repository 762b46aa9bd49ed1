# vimo-csv beside the real program: cards imported by vimo-csv show in the
# screen listing as they were written, and a card typed in vimo comes out
# of vimo-csv export under the user's labels.
source "$(dirname "$0")/lib.sh"
csv=$(realpath "${2:?usage: $0 path/to/vimo path/to/vimo-csv}")

cd "$E2E_DIR"
printf '%s\r\n' 'Navn,Adresse,By,Telefon' '"Hansen, Jens",5" disk,Ærø ☺,42' \
  'Søren,"Gade ""7""",Å,-7' > in.csv
"$csv" import kunder.dat < in.csv || fail "vimo-csv import: exit code $?"

e2e_start_at_menu
e2e_keys 3
e2e_wait_for "tast P eller S:"
e2e_keys s
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line kunder
e2e_wait_for "Tryk på en tast for at forsætte.."
for text in "Hansen, Jens" '5" disk' "Ærø ☺" "Søren" 'Gade "7"' "-7"; do
  e2e_screen | grep -qF -- "$text" || fail "the listing does not show '$text'"
done
e2e_keys x
e2e_wait_for "Indtast ønske:"

e2e_keys 2
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line kunder
e2e_wait_for "TILFØJELSE AF DATA TIL KARTOTEK"
for field in "Ødegård" "Vej 1, 2. tv" "Århus" "\$1F"; do e2e_type_line "$field"; done
e2e_wait_for "Flere tilføjelser?  j/n:"
e2e_type_line n
e2e_wait_for "Indtast ønske:"
e2e_keys C-p
[[ $(e2e_wait_exit) == 0 ]] || fail "vimo did not end with 0 after Ctrl-P"

"$csv" export kunder.dat > out.csv || fail "vimo-csv export: exit code $?"
printf '%s\r\n' 'Navn,Adresse,By,Telefon' '"Hansen, Jens","5"" disk",Ærø ☺,42' \
  'Søren,"Gade ""7""",Å,-7' 'Ødegård,"Vej 1, 2. tv",Århus,31' > want.csv
cmp -s out.csv want.csv || fail "the export: $(cat -A out.csv)"
