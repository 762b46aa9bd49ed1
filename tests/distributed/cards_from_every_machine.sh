# Cards from every machine, each exactly once: one-card imports from two
# machines in turn; then two vimo, one on each of two machines, add cards
# while vimo-csv imports from a third. Every mount exports the same cards,
# each once, and the three bricks hold the same bytes.
source "$(dirname "$0")/lib.sh"

gl_servers
gl_mount 3
gl_design

# Every card of $@ is in the card file once as machine $m exports it, and
# nothing else.
expect_each_once() {
  local m=$1 expected=$2 got
  got=$(cd "$(gl_dir "$m")" && gl_card_names kort.dat | sort)
  [[ $got == "$(sort <<< "$expected")" ]] ||
    fail "machine $m exports $(wc -l <<< "$got") cards, not the $(wc -l <<< "$expected") added once each: $(diff <(sort <<< "$expected") - <<< "$got" | head -5 | tr '\n' ' ')"
}

import_one() {  # machine $1 imports the card named $2
  printf 'Navn,Adresse,By,Telefon\n%s,gade,by,1\n' "$2" |
    (cd "$(gl_dir "$1")" && "$GL_CSV" import kort.dat) || fail "import of $2 on machine $1 failed"
}

# One card at a time from machine 1 and machine 2 in turn.
expected=""
for ((round = 1; round <= 30; round++)); do
  for m in 1 2; do
    import_one "$m" "R$round-$m"
    expected+="R$round-$m"$'\n'
  done
done
expected=${expected%$'\n'}
for m in 1 2 3; do expect_each_once "$m" "$expected"; done
gl_expect_bricks_equal kort.dat
echo "imports in turn from two machines: $(wc -l <<< "$expected") of 60 cards"

# Two vimo add cards while the third machine imports.
gl_start_at_menu 1
gl_start_at_menu 2
gl_open 1 2
gl_wait 1 "TILFØJELSE AF DATA TIL KARTOTEK"
gl_open 2 2
gl_wait 2 "TILFØJELSE AF DATA TIL KARTOTEK"
: > "$GL_DIR/imports.done"
rm -f "$GL_DIR/imports.done"
(
  n=0
  while [[ ! -e $GL_DIR/vimo.done ]]; do
    n=$((n + 1))
    import_one 3 "C$n"
    echo "C$n" >> "$GL_DIR/imported"
  done
  touch "$GL_DIR/imports.done"
) &
importer=$!
for ((card = 1; card <= 12; card++)); do
  answer=j
  ((card == 12)) && answer=n
  gl_add_card 1 "A$card" a a "$card" "$answer"
  gl_add_card 2 "B$card" b b "$card" "$answer"
done
gl_wait 1 "Indtast ønske:"
gl_wait 2 "Indtast ønske:"
touch "$GL_DIR/vimo.done"
wait "$importer" || fail "the importer failed"
for card in $(seq 1 12); do expected+=$'\n'"A$card"$'\n'"B$card"; done
expected+=$'\n'$(cat "$GL_DIR/imported")
for m in 1 2 3; do expect_each_once "$m" "$expected"; done
gl_expect_bricks_equal kort.dat
echo "two vimo and an import on three machines: $(wc -l <<< "$expected") cards, each once"
gl_quit 1
gl_quit 2
echo PASS
