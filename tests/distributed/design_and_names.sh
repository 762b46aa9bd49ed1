# Design files and names across machines: labels that machine 1's editor
# (F3) puts in place are what machine 2 shows at its next read of
# design.002, every time; a card file that machine 1 has just created as
# NAME.DAT is the file machine 2 adds to when it names it in small letters,
# and no second file of the name in other case is made beside it.
source "$(dirname "$0")/lib.sh"

gl_servers
gl_mount 2
gl_design
one=$(gl_dir 1)
two=$(gl_dir 2)
printf 'Navn,Adresse,By,Telefon\nK1,gade,by,1\n' | (cd "$one" && "$GL_CSV" import kort.dat) ||
  fail "the first card was not imported"

gl_start_at_menu 1
gl_start_at_menu 2
rounds=3
for ((r = 1; r <= rounds; r++)); do
  gl_keys 1 F3
  gl_wait 1 "ÆNDRING AF DESIGN"
  gl_keys 1 2
  gl_wait 1 "DESIGN AF UNDERMENU"
  for label in "Kunde$r" "Gade$r" "Sted$r" "Tlf$r"; do gl_line 1 "$label"; done
  gl_wait 1 "Indtast ønske:"
  # Machine 2 reads design.002 as its entry form opens.
  gl_open 2 2
  gl_wait 2 "TILFØJELSE AF DATA TIL KARTOTEK"
  gl_wait 2 "Kunde$r" 5
  gl_wait 2 "Sted$r" 5
  gl_add_card 2 "D$r" a a "$r" n
  gl_wait 2 "Indtast ønske:"
  header=$(cd "$two" && "$GL_CSV" export kort.dat | head -1 | tr -d "\r")
  [[ $header == "Kunde$r,Gade$r,Sted$r,Tlf$r" ]] || fail "round $r: machine 2's export has the labels '$header'"
done
gl_expect_bricks_equal design.002
echo "design replaced on machine 1: $rounds of $rounds seen on machine 2 at its next read"
gl_quit 1
gl_quit 2

# Machine 2 has looked at the directory (its listing may be cached); machine
# 1 creates NAME.DAT; machine 2 at once adds to name.dat.
rounds=10
for ((r = 1; r <= rounds; r++)); do
  ls "$two" > /dev/null
  "$GL_CSV" export "$two/kort.dat" > /dev/null
  printf 'Navn,Adresse,By,Telefon\nfra1,a,a,1\n' | (cd "$one" && "$GL_CSV" import "NAVN$r.DAT") ||
    fail "machine 1 could not create NAVN$r.DAT"
  printf 'Navn,Adresse,By,Telefon\nfra2,b,b,2\n' | (cd "$two" && "$GL_CSV" import "navn$r.dat") ||
    fail "machine 2 could not add to navn$r.dat"
  names=$(ls "$(gl_brick 1)" | grep -ix "navn$r.dat" | tr '\n' ' ')
  [[ $names == "NAVN$r.DAT " ]] || fail "round $r: the bricks hold '$names'"
  cards=$(cd "$one" && gl_card_names "NAVN$r.DAT" | tr '\n' ' ')
  [[ $cards == "fra1 fra2 " ]] || fail "round $r: NAVN$r.DAT holds '$cards'"
done
echo "case-folded names: $rounds of $rounds resolved to machine 1's file on machine 2"
echo PASS
