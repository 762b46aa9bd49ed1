# vimo-csv export --excel opened in LibreOffice Calc, read as a Danish
# spreadsheet reads it (semicolons, UTF-8): every text shows in its cell as
# it is on the card, none becomes a formula or a number, and the numbers are
# numbers. Also that the column type Text keeps 0800 a text, as the README
# says. Calc writes the sheet back as CSV with every text cell in quotes, so
# a text and a number tell apart.
set -euo pipefail
csv=$(realpath "${1:?usage: $0 path/to/vimo-csv}")
if ! command -v soffice > /dev/null; then
  echo "SKIP: soffice is not installed (Debian: libreoffice-calc-nogui)" >&2
  exit 77
fi
export LC_ALL=C.UTF-8
dir=$(mktemp -d "${TMPDIR:-/tmp}/vimo-excel.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# calc OUTDIR IMPORT-OPTIONS FILE...: the files as Calc opens them with the
# CSV import options given, saved as CSV in OUTDIR. A profile of its own,
# so that a running LibreOffice is no matter.
calc() {
  local out=$1 options=$2
  shift 2
  HOME=$dir timeout -k 5 100 soffice -env:UserInstallation="file://$dir/profile" --headless \
    --infilter="CSV:$options" --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1,,0,true' \
    --outdir "$out" "$@" > soffice.log 2>&1 || fail "soffice: $(cat soffice.log)"
  for file in "$@"; do
    [[ -s $out/$file ]] || fail "soffice wrote no $out/$file: $(cat soffice.log)"
  done
}
# Semicolons, double quotes, UTF-8 (76), from row 1; the other options as
# Calc has them when none is given, formulas evaluated among them.
semicolons_utf8="59,34,76,1"

# The cards. Bytes 9 and 13 show as glyphs (○ and ♪), so no text begins
# with a tab or a line end; byte 0 shows as a blank, written in place here.
{
  printf 'h,h,h,h\n'
  printf '=SUM(A1),-2,+45 12 34 56,-2\n'
  printf '@home,=1+1,+2,0\n'
  printf '"=a;b""c","=""=x""",-,32767\n'
  printf '"=HYPERLINK(""http://x"";""y"")",○=1,♪=1,-32768\n'
  printf '0800,"a,b",Østergade 1; 2. th,1\n'
  printf 'Blank,foran,x,5\n'
} > cards.csv
"$csv" import cards.dat < cards.csv
printf '\x05\x00=1+1' | dd of=cards.dat bs=1 seek=$((95 * 5 + 62)) conv=notrunc status=none
"$csv" export --excel cards.dat > excel.csv

# Without the formulas of --excel, Calc would evaluate them: the check can
# see the fault.
printf '\xEF\xBB\xBFNavn;Felt2;Felt3;Nummer\r\n=1+1;-2;x;1\r\n' > plain.csv

calc standard "$semicolons_utf8" excel.csv plain.csv
# shellcheck disable=SC2016 # the texts hold no shell
want='"Navn";"Felt2";"Felt3";"Nummer"
"=SUM(A1)";"-2";"+45 12 34 56";-2
"@home";"=1+1";"+2";0
"=a;b""c";"=""=x""";"-";32767
"=HYPERLINK(""http://x"";""y"")";"○=1";"♪=1";-32768
800;"a,b";"Østergade 1; 2. th";1
"Blank";"foran";" =1+1";5'
[[ $(cat standard/excel.csv) == "$want" ]] ||
  fail "Calc shows the --excel export as:
$(cat standard/excel.csv)
not:
$want"
[[ $(cat standard/plain.csv) == $'"Navn";"Felt2";"Felt3";"Nummer"\n2;-2;"x";1' ]] ||
  fail "Calc did not evaluate the plain formula, so the check shows nothing: $(cat standard/plain.csv)"

# Columns 1 to 3 of the type Text (2), the number Standard (1): 0800 stays
# a text, and the cells hold the file's fields as they stand.
calc text_columns "$semicolons_utf8,1/2/2/2/3/2/4/1" excel.csv
[[ $(sed -n 6p text_columns/excel.csv) == '"0800";"a,b";"Østergade 1; 2. th";1' ]] ||
  fail "the column type Text: $(sed -n 6p text_columns/excel.csv)"
[[ $(sed -n 2p text_columns/excel.csv) == '"=""=SUM(A1)""";"=""-2""";"=""+45 12 34 56""";-2' ]] ||
  fail "the column type Text: $(sed -n 2p text_columns/excel.csv)"

echo "export --excel in LibreOffice Calc: all checks passed"
