# Menus 6 and 7 on the real terminal: the sorted view of a nine-card file
# over two pages, then one extraction by a number interval; the card file's
# bytes are unchanged afterwards.
#
#   bash tests/e2e/query_test.sh path/to/vimo
source "$(dirname "$0")/lib.sh"



cards=$E2E_DIR/kort.dat
: > "$cards"
e2e_add_card "$cards" "Zorro" "Vej 1" "Odense" 15
e2e_add_card "$cards" "bo" "Vej 2" "Aarhus" 10
e2e_add_card "$cards" "Åse" "Vej 3" "Ærø" 11
e2e_add_card "$cards" "Bo" "Vej 4" "Odense" -20
e2e_add_card "$cards" "ærø" "Vej 5" "By" 20
e2e_add_card "$cards" "10" "Vej 6" "By" 21
e2e_add_card "$cards" "Hansen" "Første" "By" 12
e2e_add_card "$cards" "Andersen" "Vej 8" "By" 5
e2e_add_card "$cards" "Hansen" "Anden" "By" 19
cp "$cards" "$E2E_DIR/kort.before"
rule=$(e2e_pad 80 | tr ' ' -)

e2e_start_at_menu

# --- Menu 6: the sorted view ---------------------------------------------------
e2e_keys 6
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_keys kort Enter
e2e_wait_for "Videre...tryk på en tast"
e2e_expect_at 2 2 "SORTERE PÅ NAVNE/NR"
e2e_expect_at 1 3 "$rule"
row=6
for name in 10 Andersen Bo Hansen Hansen Zorro bo Åse; do
  e2e_expect_at 1 $row "$(e2e_pad 5)$name "
  e2e_expect_at 1 $((row + 1)) "$(e2e_pad 80)"
  row=$((row + 2))
done
e2e_expect_at 1 22 "$rule"
e2e_expect_at 1 24 "   Videre...tryk på en tast "
e2e_keys x
e2e_wait_for "Tryk på en tast for at forsætte.."  # after the beep
e2e_expect_at 1 2 " SORTERE PÅ NAVNE/NR$(e2e_pad 34)* Slut på fil * "
e2e_expect_at 1 6 "$(e2e_pad 5)ærø "
e2e_expect_at 1 8 "$(e2e_pad 80)"
e2e_expect_at 1 22 "$rule"
e2e_expect_at 1 24 "$(e2e_pad 25)Tryk på en tast for at forsætte.."
e2e_keys x
e2e_wait_for "Indtast ønske:"
e2e_expect_menu_frame

# --- Menu 7: the cards numbered 10.6 to 20.4 ---------------------------------------
e2e_keys 7
e2e_wait_for "Indtast valg:"
e2e_expect_at 2 2 "UDTAG DELE AF KARTOTEK "
e2e_expect_at 5 6 "Indtast kriterier for udtagelse af delmængde: "
e2e_expect_at 5 8 "1 - By "
e2e_expect_at 5 10 "2 - Adresse "
e2e_expect_at 5 12 "3 - Telefon "
e2e_expect_at 5 14 "4 - Slut <esc> "
e2e_keys 3
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_keys kort Enter
e2e_wait_for "Fra:"
e2e_expect_at 2 2 "UDTAG DELMÆNGDE AF KARTOTEK "
e2e_expect_at 1 8 "$(e2e_pad 80)"
e2e_expect_at 1 10 "$(e2e_pad 80)"
e2e_expect_at 6 12 "Indtast Telefon-interval:       Fra:"
e2e_expect_at 1 22 "$rule"
e2e_keys 10.6 Enter
e2e_keys 20.4 Enter
e2e_wait_for "[ Slut.....tryk på en tast ]"
e2e_expect_at 1 2 " UDTAG DELMÆNGDE AF KARTOTEK$(e2e_pad 16)fra 11 til 20 "
e2e_expect_at 1 3 "$rule"
e2e_expect_at 1 4 "Navn$(e2e_pad 20)Adresse$(e2e_pad 23)By$(e2e_pad 15)Telefon "
e2e_expect_at 1 6 "Zorro$(e2e_pad 19)Vej 1$(e2e_pad 20)Odense$(e2e_pad 19)15 "
e2e_expect_at 1 7 "Åse$(e2e_pad 21)Vej 3$(e2e_pad 20)Ærø$(e2e_pad 22)11 "
e2e_expect_at 1 8 "ærø$(e2e_pad 21)Vej 5$(e2e_pad 20)By$(e2e_pad 23)20 "
e2e_expect_at 1 9 "Hansen$(e2e_pad 18)Første$(e2e_pad 19)By$(e2e_pad 23)12 "
e2e_expect_at 1 10 "Hansen$(e2e_pad 18)Anden$(e2e_pad 20)By$(e2e_pad 23)19 "
e2e_expect_at 1 11 "$(e2e_pad 80)"
e2e_expect_at 1 23 "---[ Slut.....tryk på en tast ]$(e2e_pad 49 | tr ' ' -)"
e2e_keys x
e2e_wait_for "Indtast valg:"
e2e_keys 4
e2e_wait_for "Indtast ønske:"
e2e_expect_menu_frame
cmp -s "$cards" "$E2E_DIR/kort.before" || fail "the card file changed"

e2e_keys 8
code=$(e2e_wait_exit 15)
[[ $code == 0 ]] || fail "exit code $code after menu 8"
cmp -s "$cards" "$E2E_DIR/kort.before" || fail "the card file changed at the end of the run"
echo "PASS: sorted view and extraction by number"
