# A power cut on a real file system: vimo runs in an ext4 image on a loop
# device; after it has shown a card as saved (menus 1 and 2) and put a new
# colour design in place, the image is copied as it stands, without a sync
# (what a power cut would leave on the disk), and the copy mounted: every
# card, the new card file and the new design are there. Needs root, a free
# loop device and mkfs.ext4; skipped otherwise.
source "$(dirname "$0")/lib.sh"

skip() {
  echo "SKIP: $*" >&2
  exit 77
}
[[ $(id -u) == 0 ]] || skip "not root"
command -v mkfs.ext4 > /dev/null || skip "no mkfs.ext4"
command -v losetup > /dev/null || skip "no losetup"

image=$(mktemp "${TMPDIR:-/tmp}/vimo-ext4.XXXXXX")
copy=$image.copy
copy_dir=$image.mnt
device="" copy_device=""
mounted=0
cleanup() {
  e2e_tmux kill-server 2> /dev/null || true
  if [[ -n $copy_device ]]; then
    umount "$copy_dir" 2> /dev/null || true
    losetup -d "$copy_device" 2> /dev/null || true
  fi
  if ((mounted)); then umount "$E2E_DIR" 2> /dev/null || umount -l "$E2E_DIR" || true; fi
  [[ -n $device ]] && losetup -d "$device" 2> /dev/null
  rm -rf "$image" "$copy" "$copy_dir" "$E2E_DIR" "$E2E_DATA_HOME"
}
trap cleanup EXIT

truncate -s 64M "$image"
mkfs.ext4 -q -F "$image" || skip "mkfs.ext4 failed"
device=$(losetup -f --show "$image" 2> /dev/null) || skip "no free loop device"
mount -t ext4 "$device" "$E2E_DIR" 2> /dev/null || skip "cannot mount an ext4 image"
mounted=1

e2e_standard_design
e2e_add_card "$E2E_DIR/kort.dat" "Hansen" "Gade 1" "By" 1
cp "$E2E_DIR/design.003" "$E2E_DIR/colours.before"
sync
e2e_start
e2e_wait_for "Indtast ønske:" 15

line() {
  e2e_keys -l -- "$1"
  e2e_keys Enter
  sleep 0.1
}
# Menu 1: a new file, one card; saved once the next name is asked for.
e2e_keys 1
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
line ny
e2e_wait_for "OK? j/n:"
line j
e2e_wait_for "OPRETTELSE AF KARTOTEK"
for field in Nielsen "Torv 4" Byen 4; do line "$field"; done
e2e_wait_for "Indtast navn:"
line '!!!'
e2e_wait_for "Indtast ønske:"
# Menu 2: a card added to the file there before; saved at the question.
e2e_keys 2
e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
line kort
e2e_wait_for "TILFØJELSE AF DATA TIL KARTOTEK"
for field in Olsen "Sti 3" By 3; do line "$field"; done
e2e_wait_for "Flere tilføjelser?  j/n:"
line n
e2e_wait_for "Indtast ønske:"
# F3, the colours: white on red.
e2e_keys F3
e2e_wait_for "DESIGN"
e2e_keys 3
e2e_wait_for "Indtast baggrundsfarven"
line 4
line 15
e2e_wait_for "Indtast ønske:"

# The power goes: the disk as it is now, without a sync.
cp "$image" "$copy"
e2e_keys 8
e2e_wait_exit 10 > /dev/null

mkdir -p "$copy_dir"
copy_device=$(losetup -f --show "$copy") || fail "no loop device for the copy"
mount -t ext4 "$copy_device" "$copy_dir" || fail "the copy does not mount"

expected=$E2E_DIR/expected.kort
e2e_add_card "$expected" "Hansen" "Gade 1" "By" 1
e2e_add_card "$expected" "Olsen" "Sti 3" "By" 3
cmp "$copy_dir/kort.dat" "$expected" >&2 || fail "kort.dat after the cut lacks the card added"
: > "$expected"
e2e_add_card "$expected" "Nielsen" "Torv 4" "Byen" 4
[[ -f $copy_dir/ny.dat ]] || fail "ny.dat, created, is not there after the cut"
cmp "$copy_dir/ny.dat" "$expected" >&2 || fail "ny.dat after the cut lacks its card"
colours=$(od -An -tu1 -j170 -N1 "$copy_dir/design.003" | tr -d ' ')
text=$(od -An -tu1 -j192 -N1 "$copy_dir/design.003" | tr -d ' ')
[[ $(stat -c %s "$copy_dir/design.003") == 256 && $colours == 4 && $text == 15 ]] ||
  fail "design.003 after the cut is not the new design ($colours, $text)"
echo "PASS"
