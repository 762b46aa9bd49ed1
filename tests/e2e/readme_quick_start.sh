# The README's quick start, followed on the real program in a fresh
# directory: each question its tables quote is, word for word, the text
# before the cursor when the program asks it (a question of two rows: the
# row above too), in the order of the tables, and the example answers make
# the design, the card file and the card that the README says.
source "$(dirname "$0")/lib.sh"
shopt -s extglob
readme="$(dirname "$0")/../../README.md"
[[ -f $readme ]] || fail "no README.md beside tests/"

# The quick start's tables, one a group; each row "QUESTION<tab>ANSWER",
# with a question of two code spans as "ABOVE<tab>QUESTION<tab>ANSWER".
steps=()
while IFS= read -r row; do
  if [[ -z $row ]]; then
    steps+=("")
    continue
  fi
  question=${row#| }
  question=${question%% | *}
  answer=${row% |}
  answer=${answer##* | }
  spans=$(grep -o '`[^`]*`' <<< "$question" | tr -d '`' | paste -sd $'\t')
  answer=$(grep -o '`[^`]*`' <<< "$answer" | head -1 | tr -d '`')
  [[ -n $spans && -n $answer ]] || fail "README quick start: a row without a question or an answer: $row"
  steps+=("$spans"$'\t'"$answer")
done < <(awk '/^## / { on = ($0 == "## Quick start") }
              on && /^\| `/ { print; row = 1; next }
              on && row { print ""; row = 0 }' "$readme")
tables=0
for step in "${steps[@]}"; do [[ -z $step ]] && tables=$((tables + 1)); done
((tables == 5)) ||
  fail "README quick start: $tables tables, not the five of colours, menu, file, labels, card"

# The text before the cursor on its row, and the row above, without the
# blanks at either end.
before_cursor() {
  local x y line
  read -r x y < <(e2e_tmux display -p -t e2e '#{cursor_x} #{cursor_y}')
  line=$(e2e_tmux capture-pane -p -t e2e -S "$y" -E "$y")
  line=${line:0:x}
  above=""
  ((y > 0)) && above=$(e2e_tmux capture-pane -p -t e2e -S $((y - 1)) -E $((y - 1)))
  above=${above%%+( )}
  above=${above##+( )}
  asked=${line%%+( )}
  asked=${asked##+( )}
}
# Waits until the program asks the question $1 (with $2 on the row above
# when given), at most 10 s.
expect_question() {
  local question=$1 row_above=${2:-} i
  for ((i = 0; i < 200; i++)); do
    before_cursor
    if [[ $asked == "$question" && (-z $row_above || $above == "$row_above") ]]; then
      return 0
    fi
    sleep 0.05
  done
  fail "README quick start: the program did not ask '$row_above${row_above:+ / }$question'" \
    "(before the cursor: '$asked', above: '$above')"
}
# Waits for the notice that the design file $1 ($2) is missing, which asks
# to choose $3, and answers it with a key.
expect_missing() {
  e2e_wait_for "Filen '$1' ($2) er ikke fundet" 15
  e2e_wait_for "Tryk på en tast for at forsætte.."
  e2e_expect_at 6 7 "Tryk på en tast og vælg $3"
  e2e_keys x
}

e2e_start
table=0
expect_missing design.003 farver farver
answers=()
for step in "${steps[@]}"; do
  if [[ -z $step ]]; then
    table=$((table + 1))
    case $table in
      1) expect_missing design.001 hovedmenu "hovedmenu punkter" ;;
      2)
        expect_question "Indtast ønske:"
        e2e_keys 1
        ;;
      3) expect_missing design.002 undermenu "undermenu punkter" ;;
    esac
    continue
  fi
  IFS=$'\t' read -r -a fields <<< "$step"
  answer=${fields[-1]}
  if ((${#fields[@]} == 3)); then
    expect_question "${fields[1]}" "${fields[0]}"
  else
    expect_question "${fields[0]}"
  fi
  e2e_type_line "$answer"
  answers+=("$answer")
done

# The answers, in the order of the README: 2 colours, 10 menu texts, the
# file's name and the warning's answer, 4 labels, a card's 4 fields and the
# end mark.
((${#answers[@]} == 23)) || fail "README quick start: ${#answers[@]} answers, not 23"
expect_question "Indtast ønske:"
e2e_expect_menu_frame
e2e_expect_at 2 2 "${answers[2]}"
e2e_expect_at 6 5 "${answers[3]}"
for item in 1 2 3 4 5 6 7 8; do
  e2e_expect_at 6 $((7 + item)) "$item - ${answers[item + 3]}"
done
byte() { od -An -tu1 -j"$2" -N1 "$E2E_DIR/$1" | tr -d ' '; }
[[ $(byte design.003 170) == "${answers[0]}" ]] || fail "the background is not ${answers[0]}"
[[ $(byte design.003 192) == "${answers[1]}" ]] || fail "the text colour is not ${answers[1]}"
[[ $(dd if="$E2E_DIR/design.002" bs=1 skip=118 count=$(byte design.002 117) status=none) == \
  "${answers[17]}" ]] || fail "the fourth label is not ${answers[17]}"
card="$E2E_DIR/${answers[12]}.dat"
[[ $(stat -c %s "$card") == 95 ]] || fail "${answers[12]}.dat does not hold one card"
[[ $(dd if="$card" bs=1 skip=1 count=$(od -An -tu1 -N1 "$card" | tr -d ' ') status=none) == \
  "${answers[18]}" ]] || fail "the card's name is not ${answers[18]}"
[[ $(od -An -td2 -j93 -N2 --endian=little "$card" | tr -d ' ') == "${answers[21]}" ]] ||
  fail "the card's number is not ${answers[21]}"

# The listing the README ends with: 3, S and the file's name; then 8.
e2e_keys 3
e2e_wait_for "tast P eller S:"
e2e_keys S
expect_question "Indtast filnavn < max 8 karakterer >:"
e2e_type_line "${answers[12]}"
e2e_wait_for "${answers[18]}"
e2e_expect_at 72 4 "${answers[17]}"
e2e_keys x
expect_question "Indtast ønske:"
e2e_keys 8
code=$(e2e_wait_exit 10)
[[ $code == 0 ]] || fail "exit code $code"
