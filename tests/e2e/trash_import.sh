# F5 while vimo-csv imports into the file: the question comes as always,
# and after "j" vimo waits for the import's whole-file lock, saying so on
# row 24, and deletes the file only once the import has ended: the trash
# then holds every card the import added. Escape meanwhile gives up the
# deletion, and the import's cards stay in the file.
source "$(dirname "$0")/lib.sh"
csv=$(realpath "${2:?usage: $0 path/to/vimo path/to/vimo-csv}")
cd "$E2E_DIR"
trash=$XDG_DATA_HOME/Trash

# Rows "Kort N" for N from $1 to $2.
rows() { awk -v from="$1" -v to="$2" 'BEGIN { for (i = from; i <= to; i++) printf "Kort %d,Gade,By,%d\n", i, i % 30000 }'; }
# Starts an import into k.dat of 101,000 rows through a named pipe: the
# last 1,000 are held back until the file "go" appears, so the import holds
# its lock meanwhile. Waits until it is appending (its rollback record is
# there).
start_import() {
  rm -f go rows.fifo
  mkfifo rows.fifo
  {
    echo "Navn,Adresse,By,Telefon"
    rows 1 100000
    while [[ ! -e go ]]; do sleep 0.05; done
    rows 100001 101000
  } > rows.fifo &
  "$csv" import k.dat < rows.fifo > import.out 2>&1 &
  importer=$!
  local i
  for ((i = 0; i < 200; i++)); do
    [[ -e k.dat.rollback ]] && return 0
    sleep 0.05
  done
  fail "the import did not begin: $(cat import.out)"
}
# Lets the import end and checks that it ended with 0.
finish_import() {
  touch go
  wait "$importer" || fail "vimo-csv import ended with $?: $(cat import.out)"
}
# F5 on k.dat, answered "j", up to the lock notice.
delete_k() {
  e2e_keys F5
  e2e_wait_for "Indtast filnavn:"
  e2e_type_line k
  e2e_wait_for "Slet filen 'k' j/n:"
  e2e_type_line j
  e2e_wait_for "Filen er låst af et andet program - Esc: fortryd" 5
}

e2e_add_card k.dat "Først" "Gade" "By" 0
e2e_start_at_menu

start_import
delete_k
# That the file stays while the lock is held: no event marks an absence, so
# vimo is given a second of its tries meanwhile.
sleep 1
[[ -e k.dat ]] || fail "k.dat went while the import ran"
finish_import
# The deletion follows the import's end; the menu behind the notice is
# there all along, so the file's going is what is waited for.
for ((i = 0; i < 200; i++)); do
  [[ -e k.dat || ! -e $trash/files/k.dat ]] || break
  sleep 0.05
done
e2e_settle
[[ ! -e k.dat && ! -e k.dat.rollback ]] || fail "k.dat (or its rollback record) is still there"
[[ $(stat -c %s "$trash/files/k.dat") == $((101001 * 95)) ]] ||
  fail "the trash holds $(stat -c %s "$trash/files/k.dat") bytes, not the 101,001 cards"
[[ $("$csv" export "$trash/files/k.dat" | tail -n 1 | tr -d "\r") == "Kort 101000,Gade,By,11000" ]] ||
  fail "the trashed file lacks the import's last card"

# Escape while F5 waits: nothing is deleted.
start_import
delete_k
e2e_keys Escape
e2e_settle
finish_import
[[ $(stat -c %s k.dat) == $((101000 * 95)) ]] || fail "k.dat holds $(stat -c %s k.dat) bytes"
[[ $(find "$trash/files" -type f | wc -l) == 1 ]] || fail "Escape put something in the trash"
e2e_keys C-p
[[ $(e2e_wait_exit) == 0 ]] || fail "vimo did not end with 0"
echo PASS
