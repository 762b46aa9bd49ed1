# Faults, and no confirmed card lost: a brick's process killed while two
# machines type (the work goes on; once the brick is back and healed the
# three copies are the same and hold every card); one machine's client
# killed while its vimo types (that vimo ends with its run-time error report
# and the terminal restored, the other machine goes on, the dead machine's
# confirmed cards are there); the servers stopped for 5 s (a save waits and
# then goes on; no card half written).
source "$(dirname "$0")/lib.sh"

gl_servers
gl_mount 2
gl_design
one=$(gl_dir 1)
two=$(gl_dir 2)
printf 'Navn,Adresse,By,Telefon\nK0,a,a,0\n' | (cd "$one" && "$GL_CSV" import kort.dat) ||
  fail "the first card was not imported"
confirmed=("K0")

# Every confirmed card is in the file once, as machine $1 exports it, and the
# file holds whole cards.
expect_confirmed() {
  local m=$1 got name
  got=$(cd "$(gl_dir "$m")" && gl_card_names kort.dat)
  for name in "${confirmed[@]}"; do
    (($(grep -cx -- "$name" <<< "$got") == 1)) || fail "$2: the confirmed card $name is not there once"
  done
  (($(stat -c %s "$(gl_dir "$m")/kort.dat") % 95 == 0)) || fail "$2: a card is half written"
}
# Machine $1 adds card $2 and has it confirmed (the next question shown).
add_confirmed() {
  gl_add_card "$1" "$2" x x 1 j
  gl_wait "$1" "TILFØJELSE AF DATA TIL KARTOTEK"
  confirmed+=("$2")
}

gl_start_at_menu 1
gl_start_at_menu 2
gl_open 1 2
gl_wait 1 "TILFØJELSE AF DATA TIL KARTOTEK"
gl_open 2 2
gl_wait 2 "TILFØJELSE AF DATA TIL KARTOTEK"
for card in 1 2; do
  add_confirmed 1 "A$card"
  add_confirmed 2 "B$card"
done

# A brick's process dies; both go on typing.
brick=$(gl_brick_pid 2)
kill -KILL "$brick"
for card in 3 4 5; do
  add_confirmed 1 "A$card"
  add_confirmed 2 "B$card"
done
gl_cli volume start "$GL_VOLUME" force > /dev/null
gl_wait_bricks
healing=$SECONDS
gl_heal kort.dat
echo "healed in $((SECONDS - healing)) s"
gl_expect_bricks_equal kort.dat
expect_confirmed 1 "after a brick's restart and heal"
echo "a brick killed while two machines type: ${#confirmed[@]} confirmed cards, the three copies equal"

# The servers stop answering for 5 s while machine 1 saves a card.
servers=$(for b in 1 2 3; do gl_brick_pid "$b"; done)
# shellcheck disable=SC2086
kill -STOP $servers
stopped=$SECONDS
for field in "Pause" x x; do gl_line 1 "$field"; done
# The last field's Enter saves, and the save waits for the servers.
gl_keys 1 -l 1
gl_keys 1 Enter
sleep 5
gl_screen 1 | grep -qF "Flere tilføjelser?" && fail "the save was confirmed while the servers were stopped"
# shellcheck disable=SC2086
kill -CONT $servers
gl_wait 1 "Flere tilføjelser?  j/n:" 30
waited=$((SECONDS - stopped))
gl_line 1 j
gl_wait 1 "TILFØJELSE AF DATA TIL KARTOTEK"
confirmed+=("Pause")
expect_confirmed 2 "after the servers' pause"
echo "the servers stopped for 5 s: the save waited and went on after $waited s"

# Machine 1's client dies while its vimo types.
kill -KILL "$(gl_client_pid 1)"
for field in "Sidst" x x 1; do gl_line 1 "$field"; done
code=$(gl_wait_exit 1 20)
[[ $code != 0 ]] || fail "machine 1's vimo ended with 0 on a dead mount"
grep -q "køretidsfejl $code" "$GL_DIR/exit.1.err" ||
  fail "machine 1 gave no run-time error report: $(cat "$GL_DIR/exit.1.err")"
gl_expect_modes_restored 1
add_confirmed 2 "B6"
gl_keys 2 n
gl_keys 2 -l '!!!'
gl_keys 2 Enter
expect_confirmed 2 "after machine 1's client died"
gl_expect_bricks_equal kort.dat
echo "machine 1's client killed: its vimo ended with $code ($(head -c 80 "$GL_DIR/exit.1.err")); machine 2 went on"
echo PASS
