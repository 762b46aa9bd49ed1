# The rules of two programs on one directory, with the programs on two
# machines: a card that machine 1 changed while machine 2 shows it (menus 4
# and 5) gives "Kortet er ændret af et andet program" on machine 2, which
# then shows it as it now is, every time, and machine 1's change stays; a
# lock held on machine 1 makes machine 2 wait with the row-24 notice, and
# Escape and ALT-Q work there; menu 1 emptying the file on machine 1 while
# machine 2 adds, and F5 deleting it while machine 2 lists, go as on one
# directory. Arguments: vimo, vimo-csv, the volume's options, lock_holder.
source "$(dirname "$0")/lib.sh"
HOLDER=$(realpath "${4:?usage: $0 vimo vimo-csv options lock_holder}")
NOTICE="Filen er låst af et andet program - Esc: fortryd"
CHANGED="Kortet er ændret af et andet program"

gl_servers
gl_mount 2
gl_design
one=$(gl_dir 1)
two=$(gl_dir 2)
printf 'Navn,Adresse,By,Telefon\nK1,gade,start,1\nK2,vej,start,2\n' |
  (cd "$one" && "$GL_CSV" import kort.dat) || fail "the first cards were not imported"

# The third field of card $2 as machine $1 exports it.
field3() { (cd "$(gl_dir "$1")" && "$GL_CSV" export kort.dat) | awk -F, -v n="$2" '$1 == n { print $3 }'; }

# Machine $1 sets the third field of card $2 to $3 with menu 4.
change_with_menu_4() {
  gl_open "$1" 4
  gl_wait "$1" "Indtast navn du søger på:"
  gl_line "$1" "$2"
  gl_wait "$1" "Ønsker du at ændre oplysninger? j/n:"
  gl_line "$1" j
  gl_wait "$1" "Indtast nr:"
  gl_keys "$1" 3
  gl_line "$1" "$3"
  gl_wait "$1" "Indtast nr:"
  gl_keys "$1" Escape
  gl_wait "$1" "Indtast ønske:"
}

gl_start_at_menu 1
gl_start_at_menu 2
rounds=4
for ((r = 1; r <= rounds; r++)); do
  # Menu 4: machine 2 has found K1 and shows it; machine 1 changes it.
  gl_open 2 4
  gl_wait 2 "Indtast navn du søger på:"
  gl_line 2 K1
  gl_wait 2 "Ønsker du at ændre oplysninger? j/n:"
  change_with_menu_4 1 K1 "fra1-$r"
  gl_line 2 j
  gl_wait 2 "Indtast nr:"
  gl_keys 2 3
  gl_line 2 "fra2-$r"
  gl_wait 2 "Indtast nr:"
  gl_keys 2 Escape
  gl_wait 2 "$CHANGED" 5
  gl_wait 2 "fra1-$r" 5
  gl_wait 2 "Ønsker du at ændre oplysninger? j/n:"
  gl_line 2 n
  gl_wait 2 "Indtast ønske:"
  [[ $(field3 2 K1) == "fra1-$r" ]] || fail "menu 4, round $r: machine 1's change was lost ($(field3 2 K1))"

  # Menu 5: machine 2 browses and shows K1; machine 1 changes it.
  gl_open 2 5
  gl_wait 2 "Videre...tryk retur"
  change_with_menu_4 1 K1 "gennem1-$r"
  gl_keys 2 3
  # Typed without waiting for vimo to settle: the notice stands only for a
  # moment before the card is shown anew.
  gl_keys 2 -l "gennem2-$r"
  gl_keys 2 Enter
  gl_wait 2 "$CHANGED" 5
  gl_wait 2 "gennem1-$r" 5
  gl_keys 2 Escape
  gl_wait 2 "Indtast ønske:"
  [[ $(field3 1 K1) == "gennem1-$r" ]] || fail "menu 5, round $r: machine 1's change was lost ($(field3 1 K1))"
done
echo "changed-card check across machines: $((2 * rounds)) of $((2 * rounds)) changes seen, none lost"

# A lock held on machine 1: machine 2 waits with the notice; Escape gives the
# command up, ALT-Q ends the run.
hold() {
  rm -f "$GL_DIR/ready" "$GL_DIR/release"
  "$HOLDER" "$one/kort.dat" exclusive 0 0 "$GL_DIR/ready" "$GL_DIR/release" &
  holder=$!
  for ((i = 0; i < 250; i++)); do
    [[ -f $GL_DIR/ready ]] && return 0
    sleep 0.02
  done
  fail "machine 1 did not get its lock"
}
release() {
  touch "$GL_DIR/release"
  wait "$holder" || fail "the lock holder failed"
}
before=$(md5sum < "$one/kort.dat")
hold
gl_open 2 2
gl_wait 2 "$NOTICE" 5
[[ $(gl_screen 2 | sed -n 24p) == " $NOTICE"* ]] || fail "the notice is not on row 24"
gl_keys 2 Escape
gl_wait_gone 2 "$NOTICE" 5
gl_settle 2
gl_open 2 2
gl_wait 2 "$NOTICE" 5
gl_keys 2 M-q
[[ $(gl_wait_exit 2 5) == 0 ]] || fail "ALT-Q while waiting did not end with 0"
release
[[ $(md5sum < "$two/kort.dat") == "$before" ]] || fail "the card file changed while machine 2 waited"
echo "lock waits across machines: notice, Escape and ALT-Q as on one directory"

# Menu 1 empties the file on machine 1 while machine 2 adds: machine 2's
# next card is the first of the emptied file.
gl_start_at_menu 2
gl_open 2 2
gl_wait 2 "TILFØJELSE AF DATA TIL KARTOTEK"
gl_add_card 2 "Foer" a a 1 j
gl_keys 1 1
gl_wait 1 "Indtast filnavn < max 8 karakterer >:"
gl_line 1 kort
gl_wait 1 "Evt fil med samme navn vil blive slettet! OK? j/n:"
gl_line 1 j
gl_wait 1 "OPRETTELSE AF KARTOTEK"
for field in Ny1 a a 1; do gl_line 1 "$field"; done
gl_wait 1 "Indtast navn:"
gl_line 1 '!!!'
gl_wait 1 "Indtast ønske:"
gl_add_card 2 "Efter" b b 2 n
gl_wait 2 "Indtast ønske:"
names=$(cd "$two" && gl_card_names kort.dat | tr '\n' ' ')
[[ $names == "Ny1 Efter " ]] || fail "after emptying on machine 1, machine 2 holds: $names"
gl_expect_bricks_equal kort.dat
echo "emptying on one machine while the other adds: $names"

# F5 on machine 1 while machine 2 lists it: the listing ends where the file
# ends, and machine 2 adds nothing to the deleted file.
gl_keys 2 3
gl_wait 2 "tast P eller S:"
gl_keys 2 S
gl_wait 2 "Indtast filnavn < max 8 karakterer >:"
gl_line 2 kort
gl_wait 2 "Ny1"
gl_keys 1 F5
gl_wait 1 "Indtast filnavn:"
gl_line 1 kort
gl_wait 1 "Slet filen 'kort' j/n:"
gl_line 1 j
gl_wait 1 "Indtast ønske:"
[[ ! -e $one/kort.dat ]] || fail "F5 did not delete kort.dat"
gl_keys 2 Space
gl_wait 2 "Indtast ønske:"
gl_open 2 2
gl_wait 2 "* Filen er ikke fundet *"
gl_keys 2 Space
gl_wait 2 "Indtast ønske:"
for b in 1 2 3; do [[ ! -e $(gl_brick "$b")/kort.dat ]] || fail "kort.dat is back on brick $b"; done
echo "F5 on one machine while the other lists: deleted, not written again"
gl_quit 1
gl_quit 2
echo PASS
