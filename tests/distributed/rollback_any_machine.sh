# The rollback record of an import killed on machine 1 is honoured by the
# next program on any machine: machine 2's export reads only the cards from
# before the import, and its next import cuts the file back first. Then the
# same with the next program on machine 1 itself.
source "$(dirname "$0")/lib.sh"

gl_servers
gl_mount 2
gl_design
one=$(gl_dir 1)
rows=$GL_DIR/rows.csv
{
  echo "Navn,Adresse,By,Telefon"
  for ((i = 0; i < 60000; i++)); do echo "Stor$i,gade,by,1"; done
} > "$rows"

# An import on machine 1 that is killed once it has appended its first
# batch: the file is longer than its two cards, the rollback record stands.
killed_import() {
  printf 'Navn,Adresse,By,Telefon\nK1,a,a,1\nK2,b,b,2\n' | (cd "$one" && "$GL_CSV" import kort.dat) ||
    fail "the first cards were not imported"
  # Its input stays open after the rows, so it waits with a batch appended.
  rm -f "$GL_DIR/feed"
  mkfifo "$GL_DIR/feed"
  (cd "$one" && exec "$GL_CSV" import kort.dat < "$GL_DIR/feed") &
  local importer=$! i
  exec 7> "$GL_DIR/feed"
  cat "$rows" >&7
  for ((i = 0; i < 600; i++)); do
    (($(stat -c %s "$(gl_brick 1)/kort.dat") > 2 * 95)) && [[ -e $(gl_brick 1)/kort.dat.rollback ]] && break
    sleep 0.05
  done
  (($(stat -c %s "$(gl_brick 1)/kort.dat") > 2 * 95)) || fail "the import appended nothing"
  kill -KILL "$importer"
  wait "$importer" 2> /dev/null || true
  exec 7>&-
  [[ -e $one/kort.dat.rollback ]] || fail "no rollback record after the import was killed"
}

for next in 2 1; do
  rm -f "$one/kort.dat" "$one/kort.dat.rollback"
  killed_import
  names=$(cd "$(gl_dir "$next")" && gl_card_names kort.dat | tr '\n' ' ')
  [[ $names == "K1 K2 " ]] ||
    fail "machine $next reads $(wc -w <<< "$names") cards of the killed import's file, not its two"
  printf 'Navn,Adresse,By,Telefon\nK3,c,c,3\n' | (cd "$(gl_dir "$next")" && "$GL_CSV" import kort.dat) ||
    fail "machine $next could not add a card"
  names=$(cd "$one" && gl_card_names kort.dat | tr '\n' ' ')
  [[ $names == "K1 K2 K3 " ]] || fail "after machine $next's import: $(wc -w <<< "$names") cards"
  for b in 1 2 3; do [[ ! -e $(gl_brick "$b")/kort.dat.rollback ]] || fail "the rollback record is left on brick $b"; done
  gl_expect_bricks_equal kort.dat
  echo "an import killed on machine 1, put back by machine $next"
done
echo PASS
