# Signals during a real import of 1,000,000 rows: Ctrl-C, TERM and HUP put
# the card file back as it was and say so; after SIGKILL the next vimo-csv,
# or vimo, that opens the file puts it back through the rollback record.
source "$(dirname "$0")/../e2e/lib.sh"
csv=$(realpath "${2:?usage: $0 path/to/vimo path/to/vimo-csv}")
cd "$E2E_DIR"

LC_ALL=C awk 'BEGIN {
  print "Navn,Felt2,Felt3,Nummer"
  for (i = 0; i < 1000000; i++) printf "Kort %d,\"Gade %d, 2. th\",By,%d\n", i, i % 1000, i % 30000
}' > big.csv
head -n 500001 big.csv > first.csv
tail -n +500002 big.csv > rest.csv
for name in Første Anden Tredje; do e2e_add_card kunder.dat "$name" "Vej 1" "Ærø" 7; done
cp kunder.dat before.dat
size=$(stat -c %s before.dat)

# Starts an import of big.csv whose input halts after half of it until the
# file `go_on` appears, and waits until it has appended to the card file.
# The input comes through a named pipe from a feeder of its own, not a
# pipeline: `wait` on the last command of a pipeline waits for the whole
# pipeline, and the feeder gives up as soon as the importer has ended, so
# it never outlives it. The importer gets SIGINT as a program started from
# a terminal has it: a background job of a shell without job control
# starts with SIGINT ignored.
start_import() {
  rm -f go_on err input.fifo
  mkfifo input.fifo
  env --default-signal=INT "$csv" import kunder.dat < input.fifo 2> err &
  importer=$!
  (
    cat first.csv
    while [[ ! -e go_on ]] && kill -0 "$importer" 2> /dev/null; do sleep 0.05; done
    kill -0 "$importer" 2> /dev/null && cat rest.csv
  ) > input.fifo 2> /dev/null &
  feeder=$!
  local i
  for ((i = 0; i < 200; i++)); do
    (($(stat -c %s kunder.dat) > size)) && break
    sleep 0.05
  done
  (($(stat -c %s kunder.dat) > size)) || fail "the import appended nothing: $(cat err)"
  [[ -e kunder.dat.rollback ]] || fail "no rollback record while the import runs"
}
# Waits for the import to end; its exit code goes to $code. The feeder, and
# any other helper waiting for go_on, ends after it.
end_import() {
  code=0
  wait "$importer" || code=$?
  touch go_on
  wait
}
expect_put_back() {
  cmp -s kunder.dat before.dat || fail "$1: kunder.dat is $(stat -c %s kunder.dat) bytes, not $size"
  [[ ! -e kunder.dat.rollback ]] || fail "$1: the rollback record was left"
}

for signal in INT TERM HUP; do
  start_import
  kill -s "$signal" "$importer"
  end_import
  [[ $code == 1 ]] || fail "SIG$signal: exit code $code"
  [[ $(cat err) == "vimo-csv: kunder.dat: import afbrudt, intet tilføjet" ]] ||
    fail "SIG$signal: '$(cat err)'"
  expect_put_back "SIG$signal"
done

# Killed: the record stays, and the next vimo-csv puts the file back, here
# an export, which shows the cards as they were.
start_import
kill -s KILL "$importer"
end_import
[[ -e kunder.dat.rollback ]] || fail "SIGKILL: no rollback record"
"$csv" export kunder.dat > out.csv || fail "export after SIGKILL: exit code $?"
[[ $(wc -l < out.csv) == 4 ]] || fail "export after SIGKILL: $(wc -l < out.csv) lines"
expect_put_back "export after SIGKILL"
# And an import, which then adds its own cards.
start_import
kill -s KILL "$importer"
end_import
printf 'Fjerde,a,b,4\n' | "$csv" import --no-header kunder.dat || fail "import after SIGKILL"
[[ $(stat -c %s kunder.dat) == $((size + 95)) ]] || fail "import after SIGKILL: $(stat -c %s kunder.dat) bytes"
cp before.dat kunder.dat

# And vimo, when it opens the file to list it.
start_import
kill -s KILL "$importer"
end_import
e2e_start_at_menu
e2e_keys 3
e2e_wait_for "tast P eller S:"
e2e_keys s
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_keys -l kunder
e2e_keys Enter
e2e_wait_for "Tryk på en tast for at forsætte.."
e2e_screen | grep -qF "Tredje" || fail "the listing does not show the cards"
e2e_screen | grep -qF "Kort 1" && fail "the listing shows cards of the killed import"
expect_put_back "vimo after SIGKILL"
e2e_keys x
e2e_wait_for "Indtast ønske:"
e2e_keys 8
[[ $(e2e_wait_exit) == 0 ]] || fail "vimo did not end with 0"

# A backup of five cards put back over the file a killed import left, by
# cp over it (the same inode), rm and cp (on ext4 most often the freed
# inode again) or mv: the next program keeps every card of it.
e2e_add_card backup.dat Første "Vej 1" "Ærø" 7
for name in Anden Tredje Fjerde Femte; do e2e_add_card backup.dat "$name" "Vej 1" "Ærø" 7; done
for how in cp rm mv; do
  start_import
  kill -s KILL "$importer"
  end_import
  [[ -e kunder.dat.rollback ]] || fail "$how: no rollback record"
  case $how in
    cp) cp backup.dat kunder.dat ;;
    rm) rm kunder.dat && cp backup.dat kunder.dat ;;
    mv) cp backup.dat other.dat && mv other.dat kunder.dat ;;
  esac
  "$csv" export kunder.dat > out.csv || fail "$how: export: exit code $?"
  [[ $(wc -l < out.csv) == 6 ]] || fail "$how: export of the backup put back: $(wc -l < out.csv) lines"
  cmp -s kunder.dat backup.dat || fail "$how: the backup put back is $(stat -c %s kunder.dat) bytes"
  [[ ! -e kunder.dat.rollback ]] || fail "$how: the stale record was left"
  cp before.dat kunder.dat
done

# The card file removed, or another moved over it, while the import runs:
# its cards would be in a file no one finds, so it says so and ends with 1;
# a file now of the name is left as it is, and the import's record goes.
for how in rm mv; do
  start_import
  case $how in
    rm) rm kunder.dat ;;
    mv) cp backup.dat other.dat && mv other.dat kunder.dat ;;
  esac
  touch go_on
  end_import
  [[ $code == 1 && $(cat err) == "vimo-csv: kunder.dat: kortfilen er slettet eller erstattet under importen, intet tilføjet" ]] ||
    fail "$how during the import: exit code $code, '$(cat err)'"
  [[ ! -e kunder.dat.rollback ]] || fail "$how during the import: the record was left"
  if [[ $how == mv ]]; then
    cmp -s kunder.dat backup.dat || fail "mv during the import: the file moved there was changed"
  fi
  cp before.dat kunder.dat
done

# A stop while the import waits for another program's lock ends the wait.
if command -v python3 > /dev/null; then
  rm -f go_on locked
  python3 -c '
import fcntl, os, time
with open("kunder.dat", "ab") as f:
    fcntl.lockf(f, fcntl.LOCK_EX)
    open("locked", "w").close()
    while not os.path.exists("go_on"): time.sleep(0.05)
' &
  for ((i = 0; i < 100; i++)); do [[ -e locked ]] && break; sleep 0.05; done
  env --default-signal=INT "$csv" import kunder.dat < first.csv 2> err &
  importer=$!
  sleep 0.3
  t0=$(date +%s%N)
  kill -s INT "$importer"
  end_import
  ms=$((($(date +%s%N) - t0) / 1000000))
  [[ $code == 1 && $(cat err) == "vimo-csv: kunder.dat: import afbrudt, intet tilføjet" ]] ||
    fail "Ctrl-C during the lock wait: exit code $code, '$(cat err)'"
  ((ms < 2000)) || fail "Ctrl-C during the lock wait took $ms ms"
  expect_put_back "Ctrl-C during the lock wait"
fi
echo "import signals: all checks passed"
