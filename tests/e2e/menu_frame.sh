# The version window, then the main menu's frame in place with the cursor
# after the prompt; an unlisted key changes nothing.
source "$(dirname "$0")/lib.sh"

e2e_standard_design
e2e_start
e2e_wait_for "VIMO Vizevuri.Version 1.00"
e2e_wait_for "Indtast ønske:" 10
e2e_expect_menu_frame
cursor=$(e2e_tmux display-message -p -t e2e '#{cursor_x},#{cursor_y}')
[[ $cursor == "19,16" ]] || fail "cursor at $cursor (from 0), expected column 20 row 17"
e2e_type x
e2e_expect_menu_frame
[[ ! -e $E2E_DIR/exitcode ]] || fail "vimo ended on an unlisted key"
