# The real keys of an xterm with its default resources, under Xvfb: ALT-H
# and ALT-Q work because the program asks for ALT as an Escape prefix
# (metaSendsEscape), and the xterm sends ALT as before once the program has
# ended. Under an ISO-8859-1 locale a typed "ñ" is a character, not ALT-Q,
# and "Søren" is stored whole. Keys are real key presses (xdotool key to the
# focused window): xterm ignores synthetic events sent to a window.
source "$(dirname "$0")/x11_lib.sh"
if ! command -v localedef > /dev/null; then
  echo "SKIP: localedef is not installed" >&2
  exit 77
fi

# Starts vimo in a fresh xterm of 80x25 in the test directory, with the
# locale variables given as arguments; vimo's pid goes to vimo.pid. After
# vimo, the terminal in raw mode records the next two bytes typed.
start_xterm() {
  x11_end_terminal
  rm -f "$E2E_DIR"/exitcode "$E2E_DIR"/after.typed "$E2E_DIR"/xterm.log "$E2E_DIR"/vimo.pid
  cat > "$E2E_DIR/run.sh" << END
sh -c 'echo \$\$ > vimo.pid; exec "\$0"' "$E2E_VIMO"
echo \$? > exitcode.tmp
stty raw -echo
mv exitcode.tmp exitcode
head -c 2 > after.typed
END
  (cd "$E2E_DIR" && exec env -u LC_ALL "$@" xterm -l -lf xterm.log -geometry 80x25 -e sh run.sh \
    2> /dev/null) &
  x11_terminal_pid=$!
  x11_focus
}

# --- UTF-8 ------------------------------------------------------------------

e2e_standard_design
rm "$E2E_DIR/design.002"
start_xterm LANG=C.UTF-8
wait_for_output "Indtast ønske:"
grep -qaF $'\e[?1036h' "$E2E_DIR/xterm.log" || fail "metaSendsEscape was not asked for"
# ALT-H: the entry help, which first asks for the missing field labels.
keys alt+h
wait_for_output "Filen 'design.002' (undermenu) er ikke fundet"
keys x
wait_for_output "DESIGN AF UNDERMENU" 5
for label in N A B T; do keys "$label" Return; done
[[ -s $E2E_DIR/design.002 ]] || fail "ALT-H did not open the entry help"
keys Escape
keys alt+q
[[ $(wait_exit) == 0 ]] || fail "ALT-Q did not end the run with 0"
wait_for_output $'\e[?1036l' 5 "metaSendsEscape was not reset"
keys alt+h
for ((i = 0; i < 40; i++)); do [[ -s $E2E_DIR/after.typed ]] && break; sleep 0.05; done
[[ $(od -An -tx1 "$E2E_DIR/after.typed" | tr -d ' \n') == c3a8 ]] ||
  fail "after the run ALT-H sends $(od -An -tx1 "$E2E_DIR/after.typed"), not the xterm's own c3 a8"

# --- ISO-8859-1 -------------------------------------------------------------

locales=$E2E_DIR/locales
mkdir "$locales"
localedef -i da_DK -f ISO-8859-1 "$locales/da_DK.ISO-8859-1" 2> /dev/null || true
if [[ ! -d $locales/da_DK.ISO-8859-1 ]]; then
  echo "SKIP: the da_DK.ISO-8859-1 locale cannot be made" >&2
  exit 77
fi
start_xterm LOCPATH="$locales" LANG=da_DK.ISO-8859-1
wait_for_output $'Indtast \xf8nske:'
keys ntilde  # Latin-1 f1: a character the main menu does not list
vimo_runs || fail "ñ ended the run"
keys 1
wait_for_output "Indtast filnavn"
keys k Return
wait_for_output "OK? j/n:"
keys j Return
wait_for_output "OPRETTELSE AF KARTOTEK"
keys S oslash r e n Return G Return B Return 1 Return
keys exclam exclam exclam Return
[[ $(od -An -tx1 -N6 "$E2E_DIR/k.dat" | tr -d ' \n') == 05539b72656e ]] ||
  fail "Søren is stored as $(od -An -tx1 -N6 "$E2E_DIR/k.dat")"
keys alt+q
[[ $(wait_exit) == 0 ]] || fail "ALT-Q did not end the run with 0 under ISO-8859-1"

# A run-time error's report, like the screen, in the locale's set.
head -c 100 /dev/zero >> "$E2E_DIR/design.001"
start_xterm LOCPATH="$locales" LANG=da_DK.ISO-8859-1
[[ $(wait_exit) == 100 ]] || fail "a cut-short design.001 did not end the run with 100"
wait_for_output $'vimo: k\xf8retidsfejl 100 (l\xe6sefejl p\xe5 disken)' 5
