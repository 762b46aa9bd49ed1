# The vimo-csv command: its command line, exit codes and messages, the
# header from design.002, and that refused input writes nothing.
set -euo pipefail
csv=$(realpath "${1:?usage: $0 path/to/vimo-csv}")
fixtures=$(realpath "$(dirname "${BASH_SOURCE[0]}")/testdata")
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
      vimo-csv -h | --help | --version"

# The command line.
run --version
expect 0 ""
[[ $(cat out) == "vimo-csv (VIMO Vizevuri) 1.00" ]] || fail "--version printed '$(cat out)'"
run --help
expect 0 ""
grep -q "man vimo-csv" out || fail "--help does not point to the manual"
[[ $(head -4 out) == "$usage" ]] || fail "--help does not begin with the usage: '$(head -4 out)'"
mv out help
run -h
expect 0 ""
cmp -s out help || fail "-h printed '$(cat out)', not the help of --help"
rm help
for bad in "" "bogus" "export" "export a.dat b.dat" "export --skip-bad a.dat" "import" \
  "import --bogus a.dat" "import a.dat b.dat" "--help --version" "-h -h" "-h --version" \
  "-H" "-v" "export -h" "import -h a.dat"; do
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

# A lock another program holds, on the whole file or a reader's shared one
# on a card, is waited for at most --wait seconds, even for an input with
# nothing after its header; the wait then ends in a message.
if command -v python3 > /dev/null; then
  : > held.dat
  for how in "LOCK_EX ab 0 0" "LOCK_SH rb 95 95"; do
    read -r kind mode length start <<< "$how"
    rm -f locked release
    python3 -c "
import fcntl, os, time
with open('held.dat', '$mode') as f:
    fcntl.lockf(f, fcntl.$kind, $length, $start)
    open('locked', 'w').close()
    for i in range(200):
        if os.path.exists('release'): break
        time.sleep(0.05)
" &
    for ((i = 0; i < 100; i++)); do [[ -e locked ]] && break; sleep 0.05; done
    t0=$(date +%s%N)
    run import --wait=1 held.dat < <(printf 'Navn,Felt2,Felt3,Nummer\n')
    ms=$((($(date +%s%N) - t0) / 1000000))
    expect 1 "vimo-csv: held.dat: kortfilen er låst af et andet program"
    ((ms >= 900 && ms < 5000)) || fail "$kind: the wait took $ms ms"
    if [[ $kind == LOCK_EX ]]; then
      run export --wait=0 held.dat
      expect 1 "vimo-csv: held.dat: kortfilen er låst af et andet program"
    fi
    touch release
    wait
  done
  [[ $(stat -c %s held.dat) == 0 ]] || fail "a locked import wrote to held.dat"
fi

# Out of memory: a message, exit 1, nothing added. The limit is the least
# the program starts under, which leaves no room for the import's buffers.
limit=
for kb in 8000 12000 16000 24000 32000; do
  if (ulimit -v $kb && "$csv" --version) > /dev/null 2>&1; then
    limit=$((kb + 1000))
    break
  fi
done
if [[ -n $limit ]]; then
  cp kort.dat before.dat
  code=0
  (
    ulimit -v $limit
    exec "$csv" import --no-header kort.dat < many.csv
  ) > out 2> err || code=$?
  expect 1 "vimo-csv: kort.dat: ikke nok hukommelse, intet tilføjet"
  cmp -s kort.dat before.dat || fail "an import out of memory changed kort.dat"
else
  echo "vimo-csv does not start under a memory limit here (a sanitizer build?): left out" >&2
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

# CSV as spreadsheets and Python's csv module write it: each fixture gives
# the same two cards, and an export of them.
mkdir fixtures && cd fixtures
printf 'Navn,Felt2,Felt3,Nummer\r\nSøren Ærø,"Østergade 1, 2. th",Århus,42\r\n"5"" disk; mærke",Vej 7,Køge,-7\r\n' > want.csv
for case in spreadsheet_utf8 spreadsheet_cp1252:--encoding=cp1252 libreoffice_comma \
  libreoffice_semicolon libreoffice_cp1252:--encoding=cp1252 python_csv python_csv_tab; do
  name=${case%%:*}
  options=()
  [[ $case == *:* ]] && options=("${case#*:}")
  run import "${options[@]}" "$name.dat" < "$fixtures/$name.csv"
  expect 0 ""
  run export "$name.dat"
  cmp -s out want.csv || fail "$name: the export is $(cat -A out)"
  cmp -s "$name.dat" spreadsheet_utf8.dat || fail "$name: other cards than spreadsheet_utf8"
done
# Exported for a spreadsheet: byte-order mark, semicolons, CR LF; and back.
run export --excel spreadsheet_utf8.dat
expect 0 ""
printf '\xEF\xBB\xBFNavn;Felt2;Felt3;Nummer\r\nSøren Ærø;Østergade 1, 2. th;Århus;42\r\n"5"" disk; mærke";Vej 7;Køge;-7\r\n' > want.csv
cmp -s out want.csv || fail "export --excel: $(cat -A out)"
cp out excel.csv
run import back.dat < excel.csv
expect 0 ""
cmp -s back.dat spreadsheet_utf8.dat || fail "the --excel round trip changed the cards"
# Texts a spreadsheet would take for formulas are formulas that give the
# text; the number stays a number; import gives the texts back, and takes
# the same fields from other CSV as they stand.
printf 'h,h,h,h\n=SUM(A1),-2,+45 12 34 56,-2\n@home,"=""=x""","=a;b",0\n' > formulas.csv
run import formulas.dat < formulas.csv
expect 0 ""
run export --excel formulas.dat
expect 0 ""
printf '\xEF\xBB\xBFNavn;Felt2;Felt3;Nummer\r\n="=SUM(A1)";="-2";="+45 12 34 56";-2\r\n="@home";="=""=x""";"=""=a;b""";0\r\n' > want.csv
cmp -s out want.csv || fail "export --excel of formulas: $(cat -A out)"
cp out formulas_excel.csv
run import formulas_back.dat < formulas_excel.csv
expect 0 ""
cmp -s formulas_back.dat formulas.dat || fail "the --excel round trip changed the formula texts"
tail -c +4 formulas_excel.csv > no_mark.csv
run import as_they_stand.dat < no_mark.csv
expect 0 ""
[[ $(head -c 12 as_they_stand.dat | tail -c 11) == '="=SUM(A1)"' ]] ||
  fail "a formula without the byte-order mark: $(od -c as_they_stand.dat | head -2)"

# Text in another character set: refused with a hint, read with --encoding.
hint="ugyldig UTF-8 (er filen i en anden tegnkodning, så angiv den med --encoding, fx --encoding=latin1)"
run import latin1.dat < <(printf 'Navn,By,Nr,Tlf\n\xc6r\xf8,\xc5rhus,x,1\n')
expect 1 "vimo-csv: latin1.dat: række 2, kolonne 1 (Navn): $hint
vimo-csv: latin1.dat: 1 række afvist, intet er skrevet"
run import --encoding=latin1 latin1.dat < <(printf 'Navn,By,Nr,Tlf\n\xc6r\xf8,\xc5rhus,x,1\n')
expect 0 ""
[[ $(head -c 4 latin1.dat | od -An -tx1 | tr -d " ") == 0392729b ]] ||
  fail "latin1: $(od -c latin1.dat | head -2)"
run import --encoding=cp1252 --no-header x.dat < <(printf 'a,b,c,1\nd,\x81,f,2\n')
expect 1 "vimo-csv: x.dat: række 2, kolonne 2 (Felt2): ugyldigt tegn i tegnkodningen cp1252
vimo-csv: x.dat: 1 række afvist, intet er skrevet"
run import --encoding=ingen-sådan x.dat < /dev/null
expect 2 "vimo-csv: tegnkodningen 'ingen-sådan' findes ikke (iconv --list viser dem, der findes)"
# The separator given, or none that splits the first row in four.
run import --separator=tab --no-header x.dat < <(printf 'a,b,c,1\n')
expect 1 "vimo-csv: x.dat: række 1: 1 kolonne, der skal være 4 (skilletegn: tabulator)
vimo-csv: x.dat: 1 række afvist, intet er skrevet"
run import --separator=';' --no-header semi.dat < <(printf 'a,b;c;d;1\n')
expect 0 ""
run import x.dat < <(printf 'a;b,c\n')
expect 1 "vimo-csv: x.dat: række 1: 2 kolonner, der skal være 4 (hverken komma, semikolon eller tabulator deler den i 4; angiv skilletegnet med --separator)
vimo-csv: x.dat: 1 række afvist, intet er skrevet"
for bad in --separator=: --separator= --excel; do
  run import $bad x.dat < /dev/null
  expect 2 "$usage"
done
# A --wait value that is no whole number of seconds in range is named,
# with what is wrong with it, in one line.
while IFS='|' read -r value said; do
  for command in import export; do
    run $command "--wait=$value" x.dat < /dev/null
    expect 2 "vimo-csv: --wait=$value: $said"
  done
done << 'END'
-1|ventetiden kan ikke være negativ
abc|ikke et antal sekunder; angiv et helt tal fra 0 til 1000000
1.5|kun hele sekunder
1,5|kun hele sekunder
|intet antal sekunder angivet (fx --wait=10)
1000001|for længe; højst 1000000 sekunder
99999999999999999999|for længe; højst 1000000 sekunder
 5|ikke et antal sekunder; angiv et helt tal fra 0 til 1000000
END
run import --wait=0000000000000001000000 --no-header x.dat < /dev/null
expect 0 ""
rm x.dat
[[ ! -e x.dat ]] || fail "a refused import left x.dat"
cd ..

# A card file in another directory, and the header of design.002 here.
mkdir -p andet/sted
run import andet/sted/kunder.dat < in.csv
expect 0 ""
[[ $(stat -c %s andet/sted/kunder.dat) == 190 ]] || fail "andet/sted/kunder.dat: $(ls -l andet/sted)"
run export "$dir/andet/sted/kunder.dat"
expect 0 ""
[[ $(head -1 out) == $'Kunde,"Gade, nr.",By,Tlf\r' ]] || fail "another directory: header '$(head -1 out)'"
run export mangler/kunder.dat
expect 1 "vimo-csv: mangler/kunder.dat: filen findes ikke"
# A design.002 that is no file is not waited for: the default header.
mkdir pipe && cd pipe
mkfifo design.002
code=0
timeout 5 "$csv" export ../andet/sted/kunder.dat > out 2> err || code=$?
expect 0 ""
[[ $(head -1 out) == $'Navn,Felt2,Felt3,Nummer\r' ]] || fail "design.002 a pipe: '$(head -1 out)'"
cd ..

# An import cut short by SIGKILL left its rollback record: the next
# vimo-csv puts the file back; nothing else leaves a record. The record of
# the form before (40 bytes, the device and inode alone) is taken as stale:
# removed, the file as it is.
if command -v python3 > /dev/null; then
  # Leaves the record an import into $1 makes whose first cards are $2
  # cards "Halvt K", appended, in the form $3 (new or earlier).
  killed_import() {
    python3 - "$@" << 'EOF'
import array, fcntl, hashlib, os, struct, sys
name, cards, form = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def fnv(data):
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h
batch = b"".join(bytes([7]) + b"Halvt %d" % k + bytes(87) for k in range(cards))
st = os.stat(name)
if form == "earlier":
    body = b"VIMOROLL" + struct.pack("<QQQ", st.st_size, st.st_dev, st.st_ino)
else:
    fd = os.open(name, os.O_RDONLY)
    gen = array.array("l", [0])
    try:
        fcntl.ioctl(fd, 0x80087601, gen)  # FS_IOC_GETVERSION
        generation = (1 << 32) | (gen[0] & 0xFFFFFFFF)
    except OSError:
        generation = 0
    os.close(fd)
    digests, h = [], 0
    for k in range(min(cards, 8)):
        card = batch[95 * k:95 * k + 95]
        h = int.from_bytes(hashlib.sha256(struct.pack("<Q", h) + card).digest()[:8], "little")
        digests.append(h)
    body = b"VIMORB02" + struct.pack("<QQQQQQ", st.st_size, st.st_dev, st.st_ino, generation,
                                     95, len(digests))
    body += b"".join(struct.pack("<Q", d) for d in digests + [0] * (8 - len(digests)))
open(name + ".rollback", "wb").write(body + struct.pack("<Q", fnv(body)))
open(name, "ab").write(batch[:95 * cards - 40])
EOF
  }
  cp kort.dat killed.dat
  killed_import killed.dat 3 new
  run export killed.dat
  expect 0 ""
  cmp -s killed.dat kort.dat || fail "export did not put back killed.dat"
  [[ ! -e killed.dat.rollback ]] || fail "the rollback record was left"
  cp kort.dat earlier.dat
  killed_import earlier.dat 3 earlier
  cp earlier.dat earlier.before
  run export earlier.dat
  expect 0 "vimo-csv: earlier.dat: de sidste 55 byte er ikke et helt kort og er ikke med"
  cmp -s earlier.dat earlier.before || fail "an earlier record cut earlier.dat"
  [[ ! -e earlier.dat.rollback ]] || fail "the earlier record was left"
  rm earlier.before

  # Something else than a file under the record's name: readers read it all,
  # an import says what is wrong and writes nothing, never through a link.
  mkdir outside
  for what in dir fifo inside outside dangling; do
    cp kort.dat odd.dat
    case $what in
      dir) mkdir odd.dat.rollback; said="en mappe" ;;
      fifo) mkfifo odd.dat.rollback; said="et navngivet rør" ;;
      inside) echo x > other.txt; ln -s other.txt odd.dat.rollback; said="et symbolsk link" ;;
      outside) ln -s outside/x odd.dat.rollback; said="et symbolsk link" ;;
      dangling) ln -s nowhere odd.dat.rollback; said="et symbolsk link" ;;
    esac
    timeout 5 "$csv" export odd.dat > out 2> err || fail "$what: export: exit code $?"
    (($(wc -l < out) == $(stat -c %s kort.dat) / 95 + 1)) && [[ ! -s err ]] ||
      fail "$what: export: $(cat out err)"
    code=0
    timeout 5 "$csv" import --no-header odd.dat < <(printf 'Ny,a,b,1\n') > out 2> err || code=$?
    expect 1 "vimo-csv: odd.dat: odd.dat.rollback er $said og ikke importens fil til tilbagerulning; flyt den væk, intet tilføjet"
    cmp -s odd.dat kort.dat || fail "$what: the import wrote to odd.dat"
    [[ ! -e nowhere && ! -e outside/x ]] || fail "$what: a file was made through the link"
    rm -rf odd.dat.rollback other.txt
  done
  rmdir outside
  rm odd.dat
fi

# A card file of a name of 247 to 255 bytes: its record has a name of its
# own that fits, from a digest of the whole name.
long=$(printf 'k%.0s' {1..251}).dat
printf 'Navn,Felt2,Felt3,Nummer\r\nLang,a,b,1\r\n' > long.csv
run import "$long" < long.csv
expect 0 ""
run import "$long" < long.csv
expect 0 ""
[[ $(stat -c %s "$long") == 190 ]] || fail "the long name: $(stat -c %s "$long") bytes"
rm "$long"

# A record an import left in a directory this user may not write: export
# puts the cards back; an import says the record cannot be removed.
if command -v python3 > /dev/null && command -v setpriv > /dev/null && [[ $(id -u) == 0 ]]; then
  mkdir readonly
  cp kort.dat readonly/k.dat
  (cd readonly && killed_import k.dat 2 new)
  chmod 666 readonly/k.dat
  chmod 755 . readonly
  as_nobody() { (cd readonly && setpriv --reuid=65534 --regid=65534 --clear-groups -- "$csv" "$@"); }
  code=0
  as_nobody export k.dat > out 2> err || code=$?
  expect 0 ""
  cmp -s readonly/k.dat kort.dat || fail "a read-only directory: export did not put back k.dat"
  code=0
  as_nobody import --no-header k.dat < <(printf 'Ny,a,b,1\n') > out 2> err || code=$?
  expect 1 "vimo-csv: k.dat: kan ikke rydde op efter en afbrudt import (k.dat.rollback): mappen er skrivebeskyttet, intet tilføjet"
  cmp -s readonly/k.dat kort.dat || fail "a read-only directory: the import wrote"
  rm -r readonly
fi
leftover=$(find . -name '*.rollback' -o -name 'vimo-rollback-*')
[[ -z $leftover ]] || fail "rollback records left behind: $leftover"

echo "vimo-csv command: all checks passed"
