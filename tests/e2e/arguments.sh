# The command line: --help, --version, anything else; and no terminal.
source "$(dirname "$0")/lib.sh"

cd "$E2E_DIR"
out=$("$E2E_VIMO" --help) || fail "--help exit code $?"
[[ $out == brug:* ]] || fail "--help printed '$out'"
for text in "F1     ;" "F5     ?" "ALT-H  #" "ALT-Q  Ctrl-P" "man vimo"; do
  [[ $out == *"$text"* ]] || fail "--help does not show '$text'"
done
out=$("$E2E_VIMO" --version) || fail "--version exit code $?"
[[ $out == "VIMO Vizevuri 1.00" ]] || fail "--version printed '$out'"

code=0
"$E2E_VIMO" --bogus > out 2> err || code=$?
[[ $code == 2 ]] || fail "--bogus: exit code $code"
[[ ! -s out && $(cat err) == "brug: vimo [--help | --version]" ]] ||
  fail "--bogus printed '$(cat out err)'"

code=0
"$E2E_VIMO" < /dev/null > out 2> err || code=$?
[[ $code == 1 ]] || fail "without a terminal: exit code $code"
[[ $(cat err) == "vimo: standardind og standardud skal være en terminal" ]] ||
  fail "without a terminal: '$(cat err)'"

# Under an 8-bit locale the help comes in its character set, line by line.
if command -v localedef > /dev/null &&
  localedef -i da_DK -f ISO-8859-1 "$E2E_DIR/da_DK.ISO-8859-1" 2> /dev/null; then
  LOCPATH=$E2E_DIR LC_ALL=da_DK.ISO-8859-1 "$E2E_VIMO" --help > latin1 ||
    fail "--help under ISO-8859-1: exit code $?"
  grep -q $'Sk\xe6rmen skal v\xe6re mindst 80x25 tegn.$' latin1 ||
    fail "--help under ISO-8859-1: '$(head -5 latin1 | od -c | head -5)'"
fi
