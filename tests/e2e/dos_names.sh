# A card file named in code page 865's own bytes, as `unzip -O CP865` leaves
# a DOS archive's KØBER.DAT: the list shows it as KØBER.DAT, typing KØBER
# (or køber) opens it for adding and listing, no UTF-8 twin is ever made,
# vimo-csv finds it by either name, and an import killed in it leaves its
# rollback record under those bytes and ".rollback", which vimo puts back.
source "$(dirname "$0")/lib.sh"
csv=$(realpath "${2:?usage: $0 path/to/vimo path/to/vimo-csv}")
cd "$E2E_DIR"

own=$'K\x9dBER.DAT'
e2e_add_card "$own" "Hansen" "Storgade 1" "Ærøskøbing" 1234
e2e_add_card expected.dat "Hansen" "Storgade 1" "Ærøskøbing" 1234
# The only card files are the archive's.
expect_card_files() {
  local got
  got=$(find . -maxdepth 1 \( -iname '*.dat' -o -name '*.rollback' \) ! -name expected.dat |
    LC_ALL=C sort | od -An -c | tr -s ' \n' ' ')
  [[ $got == "$1" ]] || fail "card files: '$got', expected '$1'"
}
own_listed=$(printf './%s\n' "$own" | od -An -c | tr -s ' \n' ' ')
expect_card_files "$own_listed"

e2e_start_at_menu
e2e_keys 2
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_expect_at 65 8 "KØBER.DAT"
e2e_type_line KØBER
e2e_wait_for "TILFØJELSE AF DATA TIL KARTOTEK"
for field in "Olsen" "Torv 3" "Ry" "31"; do e2e_type_line "$field"; done
e2e_wait_for "Flere tilføjelser?  j/n:"
e2e_type_line n
e2e_wait_for "Indtast ønske:"
e2e_add_card expected.dat "Olsen" "Torv 3" "Ry" 31
cmp -s expected.dat "$own" || fail "KØBER did not add to the file of code page 865 bytes"
expect_card_files "$own_listed"

# vimo-csv by the bytes and by the UTF-8 name alike.
for name in "$own" KØBER.DAT køber.dat; do
  "$csv" export "$name" > out.csv || fail "export: exit code $?"
  [[ $(wc -l < out.csv) == 3 ]] && grep -qF "Olsen,Torv 3,Ry,31" out.csv ||
    fail "export: $(cat out.csv)"
done

# An import into it, killed once it has appended: its record is the
# file's own bytes and ".rollback".
LC_ALL=C awk 'BEGIN { for (i = 0; i < 100000; i++) printf "Kort %d,Gade,By,1\n", i }' > big.csv
size=$(stat -c %s "$own")
mkfifo input.fifo
importer='' feeder=''
trap 'kill -9 $importer $feeder 2> /dev/null || true; e2e_cleanup' EXIT
"$csv" import --no-header køber.dat < input.fifo 2> import.err &
importer=$!
(
  cat big.csv
  while [[ ! -e go_on ]] && kill -0 "$importer" 2> /dev/null; do sleep 0.05; done
) > input.fifo 2> /dev/null &
feeder=$!
for ((i = 0; i < 200; i++)); do
  (($(stat -c %s "$own") > size)) && break
  sleep 0.05
done
(($(stat -c %s "$own") > size)) || fail "the import appended nothing: $(cat import.err)"
[[ -e $own.rollback ]] || fail "no record of the code page 865 bytes' name"
kill -s KILL "$importer"
wait "$importer" 2> /dev/null || true
touch go_on
wait
rm -f go_on input.fifo
[[ -e $own.rollback ]] || fail "the killed import's record went"
e2e_keys 3
e2e_wait_for "tast P eller S:"
e2e_keys s
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line køber
e2e_wait_for "Tryk på en tast for at forsætte.."
e2e_screen | grep -qF "Olsen" || fail "the listing of køber does not show its cards"
e2e_screen | grep -qF "Kort 1" && fail "the listing shows the killed import's cards"
cmp -s expected.dat "$own" || fail "the killed import was not put back"
expect_card_files "$own_listed"
e2e_keys x
e2e_wait_for "Indtast ønske:"
e2e_keys 8
[[ $(e2e_wait_exit) == 0 ]] || fail "vimo did not end with 0"

# Beside a UTF-8 KØBER.DAT, the one of code page 865's own bytes cannot be
# told from it by name: vimo-csv says so rather than take the other.
cp expected.dat KØBER.DAT
code=0
"$csv" export "$own" > out.csv 2> err || code=$?
[[ $code == 1 && $(cat err) == "vimo-csv: $own: en anden fil har samme navn i UTF-8; omdøb en af dem" ]] ||
  fail "export of a name with a UTF-8 twin: exit code $code, '$(cat err)'"
echo "DOS names: all checks passed"
