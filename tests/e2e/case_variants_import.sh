# kunder.dat and KUNDER.DAT side by side, an import running into kunder.dat:
# every reader and writer of KUNDER.DAT (vimo-csv export, a one-row import,
# vimo's menu 3 on "KUNDER") leaves kunder.dat.rollback alone, and after
# the import is killed the next program on kunder.dat puts it back.
source "$(dirname "$0")/lib.sh"
csv=$(realpath "${2:?usage: $0 path/to/vimo path/to/vimo-csv}")
cd "$E2E_DIR"

LC_ALL=C awk 'BEGIN {
  print "Navn,Felt2,Felt3,Nummer"
  for (i = 0; i < 200000; i++) printf "Kort %d,Gade,By,%d\n", i, i % 30000
}' > big.csv
for name in Første Anden; do e2e_add_card kunder.dat "$name" "Vej 1" "Ærø" 7; done
e2e_add_card KUNDER.DAT "Store" "Gade 2" "Ry" 8
cp kunder.dat kunder.before
cp KUNDER.DAT upper.before
size=$(stat -c %s kunder.dat)

# The import, halted after its first batch until the file go_on appears.
mkfifo input.fifo
importer='' feeder=''
trap 'kill -9 $importer $feeder 2> /dev/null || true; e2e_cleanup' EXIT
"$csv" import kunder.dat < input.fifo 2> import.err &
importer=$!
(
  head -n 100001 big.csv
  while [[ ! -e go_on ]] && kill -0 "$importer" 2> /dev/null; do sleep 0.05; done
) > input.fifo 2> /dev/null &
feeder=$!
for ((i = 0; i < 200; i++)); do
  (($(stat -c %s kunder.dat) > size)) && break
  sleep 0.05
done
(($(stat -c %s kunder.dat) > size)) || fail "the import appended nothing: $(cat import.err)"
[[ -e kunder.dat.rollback ]] || fail "no rollback record while the import runs"
cp kunder.dat.rollback record.before
record_kept() {
  cmp -s kunder.dat.rollback record.before || fail "$1 removed or changed kunder.dat.rollback"
}

"$csv" export KUNDER.DAT > upper.csv || fail "export KUNDER.DAT: exit code $?"
[[ $(wc -l < upper.csv) == 2 ]] || fail "export KUNDER.DAT: $(cat upper.csv)"
record_kept "vimo-csv export KUNDER.DAT"
printf 'Ny,a,b,1\n' | "$csv" import --no-header KUNDER.DAT || fail "import into KUNDER.DAT: $?"
[[ $(stat -c %s KUNDER.DAT) == 190 ]] || fail "the import into KUNDER.DAT: $(stat -c %s KUNDER.DAT)"
record_kept "vimo-csv import KUNDER.DAT"

e2e_start_at_menu
e2e_keys 3
e2e_wait_for "tast P eller S:"
e2e_keys s
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line KUNDER
e2e_wait_for "Tryk på en tast for at forsætte.."
e2e_screen | grep -qF "Store" || fail "menu 3 on KUNDER does not show KUNDER.DAT's cards"
e2e_screen | grep -qF "Første" && fail "menu 3 on KUNDER shows kunder.dat's cards"
record_kept "vimo's menu 3 on KUNDER"
e2e_keys x
e2e_wait_for "Indtast ønske:"

# Killed: the record stays, and the next program on kunder.dat puts the
# file back.
kill -s KILL "$importer"
wait "$importer" 2> /dev/null || true
touch go_on
wait
record_kept "the kill"
(($(stat -c %s kunder.dat) > size)) || fail "the killed import left nothing to put back"
e2e_keys 3
e2e_wait_for "tast P eller S:"
e2e_keys s
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line kunder
e2e_wait_for "Tryk på en tast for at forsætte.."
e2e_screen | grep -qF "Første" || fail "menu 3 on kunder does not show its cards"
e2e_screen | grep -qF "Kort 1" && fail "menu 3 on kunder shows the killed import's cards"
cmp -s kunder.dat kunder.before || fail "kunder.dat was not put back: $(stat -c %s kunder.dat) bytes"
[[ ! -e kunder.dat.rollback ]] || fail "kunder.dat.rollback was left"
e2e_keys x
e2e_wait_for "Indtast ønske:"
e2e_keys 8
[[ $(e2e_wait_exit) == 0 ]] || fail "vimo did not end with 0"
echo "case variants during an import: all checks passed"
