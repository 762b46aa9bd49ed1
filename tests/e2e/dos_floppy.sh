# Files copied from a DOS floppy have upper-case names: KUNDER.DAT and
# DESIGN.001 to DESIGN.003. The program takes them for its own: no design
# is asked for, the file list shows KUNDER.DAT, "kunder" opens it for every
# command, F3 replaces DESIGN.002 under its own name (and a stale draft of
# it goes at start), vimo-csv reads and adds to it, and no lower-case twin
# of any of them is ever made.
source "$(dirname "$0")/lib.sh"
csv=$(realpath "${2:?usage: $0 path/to/vimo path/to/vimo-csv}")

cd "$E2E_DIR"
e2e_standard_design
for n in 1 2 3; do mv "design.00$n" "DESIGN.00$n"; done
e2e_add_card KUNDER.DAT "Hansen" "Storgade 1" "Ærøskøbing" 1234
e2e_add_card KUNDER.DAT "Jensen" "Vej 2" "Odense" -5
cp KUNDER.DAT expected.dat
printf 'stale' > .DESIGN.002.tmp.Stale1  # the draft of a program killed in F3

# The only files are the floppy's, and those named here.
expect_files() {
  local got
  got=$(ls -A | grep -v -e '^run\.sh$' -e '^stty\.' -e '^vimo\.pid$' -e '^expected\.dat$' |
    tr '\n' ' ')
  [[ $got == "$1" ]] || fail "files: '$got', expected '$1'"
}

e2e_start
e2e_wait_for "Indtast ønske:" 15
e2e_screen | grep -qF "er ikke fundet" && fail "a first-run flow started"
[[ ! -e .DESIGN.002.tmp.Stale1 ]] || fail "the stale draft of DESIGN.002 is still there"
e2e_expect_at 2 2 "VIMO KARTOTEK"  # the heading of DESIGN.001
e2e_expect_menu_frame

# Menu 2: the list shows KUNDER.DAT, and "kunder" adds to it.
e2e_keys 2
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_expect_at 65 8 "KUNDER.DAT"
e2e_type_line kunder
e2e_wait_for "TILFØJELSE AF DATA TIL KARTOTEK"
e2e_expect_at 6 11 "Indtast Adresse: "  # the labels of DESIGN.002
for field in "Olsen" "Torv 3" "Ry" "31"; do e2e_type_line "$field"; done
e2e_wait_for "Flere tilføjelser?  j/n:"
e2e_type_line n
e2e_wait_for "Indtast ønske:"
e2e_add_card expected.dat "Olsen" "Torv 3" "Ry" 31
cmp -s expected.dat KUNDER.DAT || fail "KUNDER.DAT does not hold the three cards"

# Menu 3: the screen listing of "kunder" shows all three.
e2e_keys 3
e2e_wait_for "tast P eller S:"
e2e_keys s
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line kunder
e2e_wait_for "Tryk på en tast for at forsætte.."
for text in Hansen Jensen Olsen Ærøskøbing; do
  e2e_screen | grep -qF -- "$text" || fail "the listing does not show '$text'"
done
e2e_keys x
e2e_wait_for "Indtast ønske:"

# F3: the labels' editor replaces DESIGN.002, its draft named after it.
e2e_keys F3
e2e_wait_for "ÆNDRING AF DESIGN"
e2e_keys 2
e2e_wait_for "DESIGN AF UNDERMENU"
compgen -G ".DESIGN.002.tmp.*" > /dev/null || fail "no .DESIGN.002.tmp draft while the editor runs"
for label in "Kunde" "Gade" "By" "Tlf"; do e2e_type_line "$label"; done
e2e_wait_for "Indtast ønske:"
expect_files "DESIGN.001 DESIGN.002 DESIGN.003 KUNDER.DAT "
[[ $(od -An -c -j 21 -N 6 DESIGN.002 | tr -d ' ') == '005Kunde' ]] ||
  fail "DESIGN.002 does not hold the new label"

# vimo-csv finds both under their upper-case names.
"$csv" export kunder.dat > out.csv || fail "vimo-csv export kunder.dat: exit code $?"
[[ $(head -1 out.csv) == $'Kunde,Gade,By,Tlf\r' ]] || fail "the header: $(head -1 out.csv)"
[[ $(wc -l < out.csv) == 4 ]] || fail "the export: $(cat out.csv)"
grep -qF 'Olsen,Torv 3,Ry,31' out.csv || fail "the export lacks Olsen: $(cat out.csv)"
printf 'Kunde,Gade,By,Tlf\r\nIb,Sti 4,By,7\r\n' | "$csv" import kunder.dat ||
  fail "vimo-csv import kunder.dat: exit code $?"
e2e_add_card expected.dat "Ib" "Sti 4" "By" 7
cmp -s expected.dat KUNDER.DAT || fail "the import did not go into KUNDER.DAT"
rm out.csv
expect_files "DESIGN.001 DESIGN.002 DESIGN.003 KUNDER.DAT "

# Menu 1: "kunder" warns and empties KUNDER.DAT; no kunder.dat is made.
e2e_keys 1
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line kunder
e2e_wait_for "Evt fil med samme navn vil blive slettet! OK? j/n:"
e2e_type_line j
e2e_wait_for "OPRETTELSE AF KARTOTEK"
e2e_type_line '!!!'
e2e_wait_for "Indtast ønske:"
expect_files "DESIGN.001 DESIGN.002 DESIGN.003 KUNDER.DAT "
[[ $(stat -c %s KUNDER.DAT) == 0 ]] || fail "KUNDER.DAT was not emptied"

# F5: "kunder" deletes KUNDER.DAT, and the question names it so.
e2e_keys F5
e2e_wait_for "Indtast filnavn:"
e2e_expect_at 65 8 "KUNDER.DAT"
e2e_type_line kunder
e2e_wait_for "Slet filen 'KUNDER' j/n:"
e2e_type_line j
e2e_wait_for "Indtast ønske:"
expect_files "DESIGN.001 DESIGN.002 DESIGN.003 "

e2e_keys 8
[[ $(e2e_wait_exit 15) == 0 ]] || fail "vimo did not end with 0 after menu 8"
expect_files "DESIGN.001 DESIGN.002 DESIGN.003 exitcode "
