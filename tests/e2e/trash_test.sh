# The desktop's trash with its real clients: a card file deleted (F5) or
# emptied (menu 1) is in the home trash as trash-cli sees it, restores
# byte for byte, and the program finds it again; where the trash cannot be
# had, row 24 says the file was not kept. HOME and XDG_DATA_HOME are the
# test's own.
source "$(dirname "$0")/lib.sh"
csv=$(realpath "${2:?usage: $0 path/to/vimo path/to/vimo-csv}")
for tool in trash-list trash-restore; do
  command -v "$tool" > /dev/null || {
    echo "SKIP: $tool is not installed (trash-cli)" >&2
    exit 77
  }
done

export HOME=$E2E_DATA_HOME/home
unset XDG_DATA_HOME
mkdir -p "$HOME"
trash=$HOME/.local/share/Trash
cd "$E2E_DIR"

# vimo afresh, with the environment as it now is.
restart() {
  e2e_tmux kill-server 2> /dev/null || true
  rm -f "$E2E_DIR/exitcode"
  e2e_start
  e2e_wait_for "Indtast ønske:" 15
}
# F5 on $1, answered "j".
delete_file() {
  e2e_keys F5
  e2e_wait_for "Indtast filnavn:"
  e2e_type_line "$1"
  e2e_wait_for "j/n:"
  e2e_type_line j
}
# Menu 1 on $1, answered "j", up to the entry form.
empty_file() {
  e2e_keys 1
  e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
  e2e_type_line "$1"
  e2e_wait_for "OK? j/n:"
  e2e_type_line j
  e2e_wait_for "OPRETTELSE AF KARTOTEK"
}
# What trash-list shows of this test's files (it lists the trash of every
# mounted file system too, where other tests may be at work).
listed() { trash-list 2> /dev/null | grep -F " $E2E_DIR/" || true; }
# Row 24 as the screen shows it.
row24() { e2e_screen | sed -n 24p; }
# Three cards into the file $1.
three_cards() {
  e2e_add_card "$1" "Hansen" "Gade 1" "Odense" 1
  e2e_add_card "$1" "Jensen" "Vej 2" "Århus" 2
  e2e_add_card "$1" "Ølsted" "Sti 3" "Ærø" 3
}

e2e_standard_design
three_cards kunder.dat
cp kunder.dat "$E2E_DATA_HOME/kunder.before"
restart

# F5: trash-list names the file by its path; trash-restore puts it back.
delete_file kunder
e2e_wait_for "Indtast ønske:"
[[ ! -e kunder.dat ]] || fail "F5 left kunder.dat"
[[ $(row24) != *papirkurven* ]] || fail "row 24 says the trash did not take it: $(row24)"
listed=$(listed)
[[ $listed =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9:]{8}\ $E2E_DIR/kunder.dat$ ]] ||
  fail "trash-list shows '$listed'"
echo 0 | trash-restore > /dev/null || fail "trash-restore failed"
cmp kunder.dat "$E2E_DATA_HOME/kunder.before" || fail "restored kunder.dat differs"
[[ -z $(listed) ]] || fail "the trash is not empty after the restore: $(listed)"
# The program lists the restored file and its cards.
e2e_keys 3
e2e_wait_for "tast P eller S:"
e2e_keys s
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line kunder
e2e_wait_for "Tryk på en tast for at forsætte.."
for name in Hansen Jensen Ølsted; do
  e2e_screen | grep -qF "$name" || fail "the listing of the restored file lacks $name"
done
e2e_keys x
e2e_wait_for "Indtast ønske:"

# Menu 1 on KUNDER.DAT (typed "kunder"): its three cards are in the trash,
# the file itself emptied in place (the same inode).
mv kunder.dat KUNDER.DAT
inode=$(stat -c %i KUNDER.DAT)
empty_file kunder
[[ $(row24) != *papirkurven* ]] || fail "row 24 says the trash did not take it: $(row24)"
e2e_type_line '!!!'
e2e_wait_for "Indtast ønske:"
[[ -f KUNDER.DAT && ! -s KUNDER.DAT && $(stat -c %i KUNDER.DAT) == "$inode" ]] ||
  fail "KUNDER.DAT was not emptied in place"
[[ ! -e kunder.dat ]] || fail "menu 1 made a second file"
cmp "$trash/files/KUNDER.DAT" "$E2E_DATA_HOME/kunder.before" || fail "the trash lacks the three cards"
[[ $(listed) == *" $E2E_DIR/KUNDER.DAT" ]] || fail "trash-list shows '$(listed)'"
# trash-restore will not replace the emptied file; the cards come back
# through vimo-csv, as the manual says.
restored=$(echo 0 | trash-restore 2>&1) && [[ -s KUNDER.DAT ]] &&
  fail "trash-restore replaced the emptied file: $restored"
"$csv" export "$trash/files/KUNDER.DAT" | "$csv" import KUNDER.DAT ||
  fail "vimo-csv could not take the cards back from the trash"
cmp KUNDER.DAT "$E2E_DATA_HOME/kunder.before" || fail "the cards taken back differ"

# Two more deletions of the same name: names of their own in the trash.
delete_file kunder
e2e_wait_for "Indtast ønske:"
three_cards kunder.dat
delete_file kunder
e2e_wait_for "Indtast ønske:"
for name in KUNDER.DAT KUNDER.2.DAT kunder.dat; do
  [[ -f $trash/files/$name && -f $trash/info/$name.trashinfo ]] || fail "the trash lacks $name"
done
[[ $(listed | wc -l) == 3 ]] || fail "trash-list: $(listed)"

# gio, where it is installed, trashes beside the program: neither takes
# the other's name.
if command -v gio > /dev/null; then
  printf 'gio' > kunder.dat
  gio trash kunder.dat || fail "gio trash failed"
  three_cards kunder.dat
  delete_file kunder
  e2e_wait_for "Indtast ønske:"
  [[ $(cat "$trash/files/kunder.2.dat") == gio ]] || fail "gio did not trash as kunder.2.dat"
  cmp "$trash/files/kunder.3.dat" "$E2E_DATA_HOME/kunder.before" || fail "kunder.3.dat is not ours"
  [[ $(listed | wc -l) == 5 ]] || fail "trash-list: $(listed)"
else
  echo "no gio here: the trash is not checked beside it" >&2
fi

# No trash to be had: the trash a link (never followed), or no HOME. The
# file is deleted or emptied all the same, and row 24 says so until a key.
mkdir "$E2E_DATA_HOME/elsewhere"
rm -rf "$trash"
ln -s "$E2E_DATA_HOME/elsewhere" "$trash"
for setting in link no-home; do
  [[ $setting == no-home ]] && unset HOME
  restart
  three_cards kort.dat
  delete_file kort
  e2e_wait_for "Filen kunne ikke lægges i papirkurven og er slettet"
  e2e_expect_at 2 24 "Filen kunne ikke lægges i papirkurven og er slettet"
  [[ ! -e kort.dat ]] || fail "$setting: F5 did not delete kort.dat"
  e2e_keys x
  e2e_wait_for "* F2 - Ur *"
  three_cards kort.dat
  empty_file kort
  e2e_wait_for "Filen kunne ikke lægges i papirkurven og er tømt"
  e2e_keys '!'
  e2e_wait_for "VIMO Vizevuri"
  [[ $(row24) != *papirkurven* ]] || fail "$setting: the notice outlived the key"
  e2e_type_line '!!'
  e2e_wait_for "Indtast ønske:"
  [[ -f kort.dat && ! -s kort.dat ]] || fail "$setting: menu 1 did not empty kort.dat"
done
[[ -z $(ls -A "$E2E_DATA_HOME/elsewhere") ]] || fail "the trash's link was followed"
e2e_keys C-p
[[ $(e2e_wait_exit) == 0 ]] || fail "vimo did not end with 0"
echo PASS
