# The real program against the file system's faults: under `ulimit -f 16`
# a card that does not fit ends the run with 101 and the terminal restored,
# and no part of the card stays; links that lead out of the directory are
# "not found" for every command, and the label editor's draft never goes
# through a link planted at its old fixed name, nor stays after SIGTERM.
source "$(dirname "$0")/lib.sh"

# From the menu, adds a card to kort.dat that does not fit: the run ends
# with 101 and the terminal restored. $1 says what limits the write.
add_card_ending_in_101() {
  e2e_keys 2
  e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
  e2e_type_line kort
  e2e_wait_for "TILFØJELSE AF DATA TIL KARTOTEK"
  for field in "Olsen" "Torv 3" "Ry" "7"; do e2e_type_line "$field"; done
  local code
  code=$(e2e_wait_exit 15)
  [[ $code == 101 ]] || fail "exit code $code $1, not 101"
  e2e_expect_modes_restored
}

# --- A file-size limit: 8192 bytes, 86 cards (8170 bytes) already there.
cards=$E2E_DIR/kort.dat
e2e_add_card "$E2E_DIR/one.dat" "Hansen" "Gade 1" "By" 1
for ((i = 0; i < 86; i++)); do cat "$E2E_DIR/one.dat" >> "$cards"; done
rm "$E2E_DIR/one.dat"
cp "$cards" "$E2E_DIR/before"
real_vimo=$E2E_VIMO
E2E_VIMO=$E2E_DIR/limited
printf '#!/bin/sh\nulimit -f 16\nexec "%s" "$@"\n' "$real_vimo" > "$E2E_VIMO"
chmod +x "$E2E_VIMO"
e2e_start_at_menu
add_card_ending_in_101 "under a file-size limit"
e2e_wait_for "køretidsfejl 101"
cmp "$cards" "$E2E_DIR/before" >&2 || fail "part of the card that did not fit stayed in the file"
e2e_tmux kill-server
E2E_VIMO=$real_vimo
rm -f "$E2E_DIR/exitcode" "$E2E_DIR/limited"

# --- Links out of the directory.
outside=$(mktemp -d "${TMPDIR:-/tmp}/vimo-outside.XXXXXX")
trap 'e2e_cleanup; rm -rf "$outside"' EXIT
printf 'secret' > "$outside/secret.dat"
printf 'label victim' > "$outside/victim"
ln -s "$outside/secret.dat" "$E2E_DIR/ude.dat"
ln -s "$outside/new.dat" "$E2E_DIR/ny.dat"
ln -s "$outside/victim" "$E2E_DIR/.design.002.tmp"
ln -s kort.dat "$E2E_DIR/inde.dat"

e2e_start_at_menu
# Menu 2 on a link that leads out: not found, nothing written.
e2e_keys 2
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line ude
e2e_wait_for "* Filen er ikke fundet *"
e2e_keys Space
e2e_wait_for "Indtast ønske:"
# Menu 1 on a dangling link that leads out: nothing is created there.
e2e_keys 1
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line ny
e2e_wait_for "Evt fil med samme navn vil blive slettet! OK? j/n:"
e2e_type_line j
e2e_wait_for "* Filen er ikke fundet *"
e2e_keys Space
e2e_wait_for "Indtast ønske:"
# Menu 2 on a link that stays inside works.
e2e_keys 2
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
e2e_type_line inde
e2e_wait_for "TILFØJELSE AF DATA TIL KARTOTEK"
for field in "Ib" "Sti 4" "By" "8"; do e2e_type_line "$field"; done
e2e_wait_for "Flere tilføjelser?  j/n:"
e2e_type_line n
e2e_wait_for "Indtast ønske:"
# The label editor beside a planted link at its draft's old name.
e2e_keys F3
e2e_wait_for "ÆNDRING AF DESIGN"
e2e_keys 2
e2e_wait_for "DESIGN AF UNDERMENU"
for label in "Navn" "Gade" "By" "Tlf"; do e2e_type_line "$label"; done
e2e_wait_for "Indtast ønske:"
e2e_keys 8
code=$(e2e_wait_exit 15)
[[ $code == 0 ]] || fail "exit code $code after menu 8"

[[ $(cat "$outside/secret.dat") == secret ]] || fail "a file outside the directory was written"
[[ ! -e $outside/new.dat ]] || fail "a file outside the directory was created"
[[ $(cat "$outside/victim") == "label victim" ]] || fail "the draft went through a planted link"
[[ -L $E2E_DIR/.design.002.tmp ]] || fail "the planted link was moved"
[[ $(stat -c %s "$cards") == $((87 * 95)) ]] || fail "the card through the inner link is missing"
[[ $(dd if="$E2E_DIR/design.002" bs=1 skip=22 count=4 status=none) == Navn ]] || fail "the labels were not stored"
if compgen -G "$E2E_DIR/.design.*.tmp.*" > /dev/null; then fail "a draft was left behind"; fi

# --- SIGTERM in the middle of the label editor takes its draft with it.
e2e_tmux kill-server
rm -f "$E2E_DIR/exitcode" "$E2E_DIR/.design.002.tmp"
e2e_start_at_menu
e2e_keys F3
e2e_wait_for "ÆNDRING AF DESIGN"
e2e_keys 2
e2e_wait_for "DESIGN AF UNDERMENU"
e2e_type_line "Halv"
compgen -G "$E2E_DIR/.design.002.tmp*" > /dev/null || fail "no draft while the editor runs"
kill -TERM "$(e2e_vimo_pid)"
code=$(e2e_wait_exit 15)
[[ $code == 143 ]] || fail "exit code $code after SIGTERM"
e2e_expect_modes_restored
if compgen -G "$E2E_DIR/.design.*.tmp*" > /dev/null; then fail "SIGTERM left the draft behind"; fi

# --- A full disk: a small tmpfs (where this user may mount one), filled up
# but for 11 bytes in the card file's last page.
full=$E2E_DIR/full
mkdir "$full"
unmount_full() {
  e2e_tmux kill-server 2> /dev/null || true
  for ((i = 0; i < 100; i++)); do
    mountpoint -q "$full" || return 0
    umount "$full" 2> /dev/null && return 0
    sleep 0.05
  done
  echo "could not unmount $full" >&2
}
if [[ $(id -u) == 0 ]] && mount -t tmpfs -o size=64k tmpfs "$full" 2> /dev/null; then
  trap 'unmount_full; e2e_cleanup; rm -rf "$outside"' EXIT
  e2e_tmux kill-server 2> /dev/null || true
  rm -f "$E2E_DIR/exitcode"
  cp "$E2E_DIR"/design.00? "$full/"
  head -c $((43 * 95)) "$cards" > "$full/kort.dat"
  cp "$full/kort.dat" "$E2E_DIR/before"
  dd if=/dev/zero of="$full/filler" bs=4096 status=none 2> /dev/null || true
  cat > "$E2E_DIR/full.sh" << END_OF_RUNNER
stty -g > "$E2E_DIR/stty.before"
cd "$full"
sh -c 'echo \$\$ > "$E2E_DIR/vimo.pid"; exec "\$0"' "$E2E_VIMO"
echo \$? > "$E2E_DIR/exitcode.tmp"
stty -g > "$E2E_DIR/stty.after"
mv "$E2E_DIR/exitcode.tmp" "$E2E_DIR/exitcode"
cd "$E2E_DIR"
exec sleep 600
END_OF_RUNNER
  e2e_new_session -d -s e2e -x 80 -y 25 -c "$E2E_DIR" sh "$E2E_DIR/full.sh"
  e2e_wait_for "Indtast ønske:" 15
  add_card_ending_in_101 "on a full disk"
  cmp "$full/kort.dat" "$E2E_DIR/before" >&2 || fail "part of the card that did not fit stayed"
  unmount_full
else
  echo "no tmpfs could be mounted: the full disk is left to the unit tests" >&2
fi
echo "PASS"
