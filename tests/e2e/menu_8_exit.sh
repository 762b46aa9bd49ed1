# Menu 8: the closing animation, exit code 0 and a black screen.
source "$(dirname "$0")/lib.sh"

e2e_start_at_menu
e2e_keys 8
code=$(e2e_wait_exit 10)
[[ $code == 0 ]] || fail "exit code $code"
e2e_wait_for "PROMPT>"
left=$(e2e_screen | grep -v '^PROMPT> *$' | tr -d ' \n')
[[ -z $left ]] || fail "screen not blank after the closing animation: '$left'"
e2e_expect_modes_restored
# The last picture is black: no background colour but black is left.
if e2e_tmux capture-pane -p -e -t e2e | grep -qE $'\e\\[([0-9]+;)*4[1-7](;[0-9]+)*m'; then
  fail "coloured background left after the closing animation"
fi
