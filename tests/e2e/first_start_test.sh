# The first start in an empty directory: the colours are asked first (an
# answer out of range is asked again), then the ten main-menu texts; the main
# menu is then drawn from the new files, in the chosen colours.
source "$(dirname "$0")/lib.sh"

e2e_start
e2e_wait_for "Filen 'design.003' (farver) er ikke fundet" 15
e2e_expect_at 6 7 "Tryk på en tast og vælg farver"
e2e_keys x
e2e_wait_for "Indtast baggrundsfarven:"
e2e_type_line 9
e2e_expect_at 6 9 "Indtast baggrundsfarven:  "  # asked again on a cleared row
e2e_keys 2 Enter
e2e_wait_for "Indtast tekstfarven:"
e2e_keys 15 Enter

e2e_wait_for "Filen 'design.001' (hovedmenu) er ikke fundet"
e2e_keys x
e2e_wait_for "Indtast navn på overskrift:"
for text in "KUNDEKARTOTEK" "VÆLG" "Opret" "Tilføj" "Vis" "Find" "Ret" "Sortér" "Udtag" "Slut"; do
  e2e_type_line "$text"
done
e2e_wait_for "Indtast ønske:"
e2e_expect_menu_frame
e2e_expect_at 2 2 "KUNDEKARTOTEK"
e2e_expect_at 6 5 "VÆLG"
e2e_expect_at 6 13 "6 - Sortér"

# Each design file is one record with the answers at their offsets.
for f in design.001 design.003; do
  [[ $(stat -c %s "$E2E_DIR/$f") == 256 ]] || fail "$f is not 256 bytes"
done
[[ $(od -An -tu1 -j170 -N1 "$E2E_DIR/design.003" | tr -d ' ') == 2 ]] || fail "background not 2"
[[ $(od -An -tu1 -j192 -N1 "$E2E_DIR/design.003" | tr -d ' ') == 15 ]] || fail "text colour not 15"
[[ $(od -An -tu1 -j235 -N1 "$E2E_DIR/design.001" | tr -d ' ') == 13 ]] || fail "heading length"

# Green background, bright white text, and no other colours on the screen.
colours=$(e2e_tmux capture-pane -p -e -t e2e | grep -oE $'\e\\[[0-9;]*m' | sort -u | tr '\n' ' ')
[[ $colours == *42* ]] || fail "the menu is not on green: $(printf '%q' "$colours")"
[[ $colours == *97* || $colours == *1\;37* ]] || fail "the text is not bright white: $(printf '%q' "$colours")"
[[ $colours != *44* ]] || fail "blue left on the screen: $(printf '%q' "$colours")"

e2e_keys 8
code=$(e2e_wait_exit 10)
[[ $code == 0 ]] || fail "exit code $code"
