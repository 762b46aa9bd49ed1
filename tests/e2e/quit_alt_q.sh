# ALT-Q ends at once with exit code 0; the menu stays on the screen with
# the prompt on the line below it, and the terminal modes are as before.
source "$(dirname "$0")/lib.sh"

e2e_start_at_menu
e2e_keys M-q
code=$(e2e_wait_exit 5)
[[ $code == 0 ]] || fail "exit code $code"
e2e_wait_for "PROMPT>"
# The line after row 25 was below the window's last: the picture scrolled up one.
e2e_expect_menu_frame 1
e2e_expect_at 1 25 "PROMPT> "
e2e_expect_modes_restored
