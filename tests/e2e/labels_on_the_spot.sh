# With no design.002, the first screen listing (menu 3 S) and the first
# browse (menu 5) ask for the labels first; once they are typed the screen
# is the one a later run shows, with the labels designed, cell for cell and
# colour for colour.
source "$(dirname "$0")/lib.sh"

cards=$E2E_DIR/kort.dat
: > "$cards"
e2e_add_card "$cards" "Hansen" "Gade 1" "Aarhus" 42
e2e_add_card "$cards" "Æbelø" "Søndergade 10" "Ørsted" -7
e2e_start_at_menu

# The pane with its colours, once vimo waits for a key and it stands still.
settled_screen() {
  e2e_settle
  e2e_tmux capture-pane -p -e -t e2e
}

# Types the labels into the editor the keys $@ start.
design_labels_during() {
  rm -f "$E2E_DIR/design.002"
  e2e_keys "$@"
  e2e_wait_for "Filen 'design.002' (undermenu) er ikke fundet"
  e2e_expect_at 6 7 "Tryk på en tast og vælg undermenu punkter"
  e2e_keys x
  e2e_wait_for "Indtast < navn max 9 tegn >:"
  for label in Navn Adresse By Telefon; do
    e2e_type_line "$label"
  done
}

# Menu 3 S: the first page, then the same listing once design.002 is there.
design_labels_during 3 s kort Enter
e2e_wait_for "Tryk på en tast for at forsætte.."
first=$(settled_screen)
e2e_expect_at 1 2 " Indhold af filen: kort.dat"
e2e_keys x
e2e_wait_for "Indtast ønske:"
e2e_keys 3 s kort Enter
e2e_wait_for "Tryk på en tast for at forsætte.."
later=$(settled_screen)
[[ $first == "$later" ]] || fail "menu 3 S after the editor:
$first
--- on a later run:
$later"
e2e_keys x
e2e_wait_for "Indtast ønske:"

# Menu 5: the first card, then the same card once design.002 is there.
design_labels_during 5 kort Enter
e2e_wait_for "Videre...tryk retur"
first=$(settled_screen)
e2e_expect_at 11 8 "Hansen"
e2e_keys Escape
e2e_wait_for "Indtast ønske:"
e2e_keys 5 kort Enter
e2e_wait_for "Videre...tryk retur"
later=$(settled_screen)
[[ $first == "$later" ]] || fail "menu 5 after the editor:
$first
--- on a later run:
$later"
e2e_keys Escape
e2e_wait_for "Indtast ønske:"

e2e_keys 8
code=$(e2e_wait_exit 10)
[[ $code == 0 ]] || fail "exit code $code"
