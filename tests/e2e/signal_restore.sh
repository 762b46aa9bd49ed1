# SIGTERM while the program waits for a key: the terminal modes come back,
# the prompt comes below the picture, and the program dies of the signal.
source "$(dirname "$0")/lib.sh"

e2e_start_at_menu
kill -TERM "$(e2e_vimo_pid)"
code=$(e2e_wait_exit 5)
[[ $code == 143 ]] || fail "exit status $code, expected 143 (SIGTERM)"
e2e_wait_for "PROMPT>"
# Below the picture the shell reported the signal, then the prompt.
e2e_expect_menu_frame 2
e2e_expect_at 1 24 "Terminated"
e2e_expect_at 1 25 "PROMPT> "
e2e_expect_modes_restored
