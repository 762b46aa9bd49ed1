# The vimo-csv command: its command line, exit codes and messages, the
# header from design.002, and that refused input writes nothing.
set -euo pipefail
csv=$(realpath "${1:?usage: $0 path/to/vimo-csv}")
export LC_ALL=C.UTF-8
dir=$(mktemp -d "${TMPDIR:-/tmp}/vimo-csv.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Runs vimo-csv; its exit code goes to $code, its output to out and err.
run() {
  code=0
  "$csv" "$@" > out 2> err || code=$?
}
expect() {  # expect CODE STDERR-TEXT: the last run's exit code and standard error
  [[ $code == "$1" ]] || fail "exit code $code, not $1 (stderr: $(cat err))"
  [[ $(cat err) == "$2" ]] || fail "stderr was '$(cat err)', not '$2'"
}

usage="brug: vimo-csv export [--excel] [--wait=SEK] FIL.dat > kort.csv
      vimo-csv import [--skip-bad] [--no-header] [--separator=,|;|tab]
                      [--encoding=NAVN] [--wait=SEK] FIL.dat < kort.csv
      vimo-csv --help | --version"

# The command line.
run --version
expect 0 ""
[[ $(cat out) == "vimo-csv (VIMO Vizevuri) 1.00" ]] || fail "--version printed '$(cat out)'"
run --help
expect 0 ""
grep -q "man vimo-csv" out || fail "--help does not point to the manual"
for bad in "" "bogus" "export" "export a.dat b.dat" "export --skip-bad a.dat" "import" \
  "import --bogus a.dat" "import a.dat b.dat" "--help --version"; do
  # shellcheck disable=SC2086 # the words of $bad are the arguments
  run $bad < /dev/null
  expect 2 "$usage"
  [[ ! -s out ]] || fail "'$bad' wrote to standard output"
done
[[ -z $(ls) || $(ls) == $'err\nout' ]] || fail "a bad command line left files: $(ls)"

# Import creates the file; export gives back the rows, header first.
printf 'Navn,Adresse,By,Tlf\r\nHansen,"Østergade 1, 2. th","Århus",42\r\nJensen,"5"" disk",Ærø,-7\r\n' > in.csv
run import kort.dat < in.csv
expect 0 ""
[[ $(stat -c %s kort.dat) == 190 ]] || fail "kort.dat is $(stat -c %s kort.dat) bytes"
run export kort.dat
expect 0 ""
printf 'Navn,Felt2,Felt3,Nummer\r\nHansen,"Østergade 1, 2. th",Århus,42\r\nJensen,"5"" disk",Ærø,-7\r\n' > want.csv
cmp -s out want.csv || fail "export without design.002: $(cat out)"

# The labels of design.002 head the export: offsets 21, 53, 85 and 117.
label() {  # a counted label of capacity 10, ASCII only
  printf "\\$(printf %03o ${#1})%s" "$1"
  head -c $((10 - ${#1})) /dev/zero
}
{
  head -c 21 /dev/zero
  label Kunde
  head -c 21 /dev/zero
  label "Gade, nr."
  head -c 21 /dev/zero
  label By
  head -c 21 /dev/zero
  label Tlf
  head -c 128 /dev/zero
} > design.002
[[ $(stat -c %s design.002) == 256 ]] || fail "design.002 is $(stat -c %s design.002) bytes"
run export kort.dat
expect 0 ""
[[ $(head -1 out) == $'Kunde,"Gade, nr.",By,Tlf\r' ]] || fail "header '$(head -1 out)'"

# A file's cut-short last piece is left out with a note; import writes
# after the last whole card.
printf 'xyz' >> kort.dat
run export kort.dat
expect 0 "vimo-csv: kort.dat: de sidste 3 byte er ikke et helt kort og er ikke med"
[[ $(wc -l < out) == 3 ]] || fail "the export of a cut-short file has $(wc -l < out) lines"
run import kort.dat < <(printf 'h,h,h,h\nNielsen,b,c,1\n')
expect 0 ""
[[ $(stat -c %s kort.dat) == 285 ]] || fail "kort.dat is $(stat -c %s kort.dat) bytes after the import"

# Refused input: a line per bad row naming the file, row and column, and
# nothing written, not even a new file.
cp kort.dat before.dat
printf 'h,h,h,h\nGod,b,c,1\nfor,få,kolonner\nPris,€ 10,c,1\nTal,b,c,40000\n' > bad.csv
refusal="vimo-csv: kort.dat: række 3: 3 kolonner, der skal være 4 (skilletegn: komma)
vimo-csv: kort.dat: række 4, kolonne 2 (Gade, nr.): tegnet '€' (U+20AC) findes ikke i tegntabel 865
vimo-csv: kort.dat: række 5, kolonne 4 (Tlf): '40000' er ikke et helt tal fra -32768 til 32767"
run import kort.dat < bad.csv
expect 1 "$refusal
vimo-csv: kort.dat: 3 rækker afvist, intet er skrevet"
cmp -s kort.dat before.dat || fail "a refused import changed kort.dat"
run import ny.dat < bad.csv
[[ $code == 1 && ! -e ny.dat ]] || fail "a refused import created ny.dat (exit code $code)"

# --skip-bad adds the good rows and names the bad ones.
run import --skip-bad kort.dat < bad.csv
expect 0 "$refusal
vimo-csv: kort.dat: 1 kort tilføjet, 3 rækker sprunget over"
[[ $(stat -c %s kort.dat) == 380 ]] || fail "kort.dat is $(stat -c %s kort.dat) bytes after --skip-bad"

# A write that fails part of the way (here the file-size limit) leaves the
# file as it was.
for ((i = 0; i < 40; i++)); do echo "Kort $i,b,c,$i"; done > many.csv
cp kort.dat before.dat
code=0
(
  ulimit -f 2
  exec "$csv" import --no-header kort.dat < many.csv
) > out 2> err || code=$?
expect 1 "vimo-csv: kort.dat: skrivefejl på disken, intet er skrevet"
cmp -s kort.dat before.dat || fail "a failed write left kort.dat $(stat -c %s kort.dat) bytes"

# --no-header takes the first row as a card.
run import tre.dat < <(printf 'A,b,c,1\n')
expect 0 "vimo-csv: tre.dat: række 1 er læst som overskrift, men ender med et tal som et kort; er den et kort, så brug --no-header"
[[ $(stat -c %s tre.dat) == 0 ]] || fail "a header row became a card"
run import --no-header tre.dat < <(printf 'A,b,c,1\n')
expect 0 ""
[[ $(stat -c %s tre.dat) == 95 ]] || fail "--no-header: tre.dat is $(stat -c %s tre.dat) bytes"

# Import takes its turn with another program appending to the same file:
# it waits for that program's lock and adds its cards after that card.
if command -v python3 > /dev/null; then
  : > locked.dat
  python3 -c '
import fcntl, sys, time
with open("locked.dat", "ab") as f:
    fcntl.lockf(f, fcntl.LOCK_EX)
    open("locked", "w").close()
    time.sleep(1)
    f.write(b"\x05Andet" + bytes(89))
    f.flush()
' &
  for ((i = 0; i < 100; i++)); do [[ -e locked ]] && break; sleep 0.05; done
  run import --no-header locked.dat < <(printf 'Eget,b,c,1\n')
  wait
  expect 0 ""
  [[ $(stat -c %s locked.dat) == 190 && $(head -c 6 locked.dat | tail -c 5) == Andet &&
    $(tail -c 94 locked.dat | head -c 4) == Eget ]] ||
    fail "import did not wait for the other program's card: $(od -c locked.dat | head -3)"
else
  echo "python3 is not installed: the lock check is left out" >&2
fi

# A file that cannot be read or written: one line naming it, exit code 1.
run export mangler.dat
expect 1 "vimo-csv: mangler.dat: filen findes ikke"
mkdir mappe.dat
run export mappe.dat
expect 1 "vimo-csv: mappe.dat: adgang nægtet"
run import mappe.dat < in.csv
expect 1 "vimo-csv: mappe.dat: adgang nægtet"
mkfifo rør.dat
code=0
timeout 5 "$csv" export rør.dat > out 2> err || code=$?
expect 1 "vimo-csv: rør.dat: adgang nægtet"
echo "vimo-csv command: all checks passed"
