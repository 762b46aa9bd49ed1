# A window below 80x25 shows the notice and holds the program; back at
# 80x25 the menu is drawn again as it was. A key typed at the notice is
# dropped.
source "$(dirname "$0")/lib.sh"

e2e_start_at_menu
e2e_tmux resize-window -t e2e -x 70 -y 20
e2e_wait_for "Vinduet er for lille (70x20): VIMO Vizevuri skal bruge mindst 80x25"
e2e_type 8
e2e_tmux resize-window -t e2e -x 80 -y 25
e2e_wait_for "Indtast ønske:"
e2e_expect_menu_frame
# Keys are taken in turn: had the 8 been kept, menu 8 would take it before
# F2 and end the run, and the clock would never come.
e2e_keys F2
e2e_wait_for "UR/DATO" 5
[[ ! -e $E2E_DIR/exitcode ]] || fail "a key typed at the notice reached the program"
e2e_keys x
e2e_wait_for "Indtast ønske:"
e2e_keys M-q
code=$(e2e_wait_exit 5)
[[ $code == 0 ]] || fail "exit code $code"
