# The command line: -h and --help, --version, anything else; and no terminal.
source "$(dirname "$0")/lib.sh"

cd "$E2E_DIR"
out=$("$E2E_VIMO" --help) || fail "--help exit code $?"
[[ $out == brug:* ]] || fail "--help printed '$out'"
for text in "F1     ;" "F5     ?" "ALT-H  #" "ALT-Q  Ctrl-P" "man vimo"; do
  [[ $out == *"$text"* ]] || fail "--help does not show '$text'"
done
short=$("$E2E_VIMO" -h) || fail "-h exit code $?"
[[ $short == "$out" ]] || fail "-h printed '$short', not the help of --help"
out=$("$E2E_VIMO" --version) || fail "--version exit code $?"
[[ $out == "vimo (VIMO Vizevuri) 1.00" ]] || fail "--version printed '$out'"

for bad in --bogus -H -v -hh "-h -h" "-h --version" "--help -h" "--version -h"; do
  code=0
  # shellcheck disable=SC2086 # the words of $bad are the arguments
  "$E2E_VIMO" $bad > out 2> err || code=$?
  [[ $code == 2 ]] || fail "$bad: exit code $code"
  [[ ! -s out && $(cat err) == "brug: vimo [-h | --help | --version]" ]] ||
    fail "$bad printed '$(cat out err)'"
done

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
