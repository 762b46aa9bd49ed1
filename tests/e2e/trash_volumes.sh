# The trash of a card file on a second file system (a loop-mounted ext4
# image, the home on another): $topdir/.Trash-$uid, or $topdir/.Trash/$uid
# where .Trash is a real directory with the sticky bit, as trash-cli lists
# and restores them; the unsafe ones (a .Trash that is a link or lacks the
# sticky bit, a per-user trash of another user or that is a link, links
# planted at the names the trash would write) are never used or followed,
# and the home trash takes a copy instead; a home trash without room keeps
# nothing, and row 24 says so. On an XFS image menu 1's copy is a reflink.
# Needs root and a free loop device; skipped otherwise.
source "$(dirname "$0")/lib.sh"
csv=$(realpath "${2:?usage: $0 path/to/vimo path/to/vimo-csv}")

skip() {
  echo "SKIP: $*" >&2
  exit 77
}
[[ $(id -u) == 0 ]] || skip "not root"
for tool in mkfs.ext4 losetup trash-list trash-restore; do
  command -v "$tool" > /dev/null || skip "no $tool"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vimo-trash-volumes.XXXXXX")
mounts=()
devices=()
test_dir=$E2E_DIR
cleanup() {
  e2e_tmux kill-server 2> /dev/null || true
  local m d
  for m in "${mounts[@]}"; do umount "$m" 2> /dev/null || umount -l "$m" || true; done
  for d in "${devices[@]}"; do losetup -d "$d" 2> /dev/null || true; done
  rm -rf "$scratch" "$test_dir" "$E2E_DATA_HOME"
}
trap cleanup EXIT

# Mounts a new image of file system $2 (mkfs arguments $4...) of size $3 at
# a new directory, whose path goes into the variable $1.
mount_image() {
  local into=$1 type=$2 size=$3 image dir device
  shift 3
  image=$(mktemp "$scratch/$type.XXXXXX")
  dir=$image.mnt
  mkdir "$dir"
  truncate -s "$size" "$image"
  "mkfs.$type" -q "$@" "$image" > /dev/null 2>&1 || return 1
  device=$(losetup -f --show "$image" 2> /dev/null) || return 1
  devices+=("$device")
  mount -t "$type" "$device" "$dir" 2> /dev/null || return 1
  mounts+=("$dir")
  printf -v "$into" '%s' "$dir"
}

mount_image top ext4 64M -F || skip "cannot make and mount an ext4 image on a loop device"
cards=$top/kort
mkdir "$cards"
E2E_DIR=$cards
export HOME=$scratch/home
unset XDG_DATA_HOME
mkdir -p "$HOME"
home_trash=$HOME/.local/share/Trash
own=$top/.Trash-0
cd "$cards"

restart() {
  e2e_tmux kill-server 2> /dev/null || true
  rm -f "$E2E_DIR/exitcode"
  e2e_start
  e2e_wait_for "Indtast ønske:" 15
}
delete_file() {
  e2e_keys F5
  e2e_wait_for "Indtast filnavn:"
  e2e_type_line "$1"
  e2e_wait_for "j/n:"
  e2e_type_line j
}
empty_file() {
  e2e_keys 1
  e2e_wait_for "Indtast filnavn < max 8 karakterer >:"
  e2e_type_line "$1"
  e2e_wait_for "OK? j/n:"
  e2e_type_line j
  e2e_wait_for "OPRETTELSE AF KARTOTEK"
}
three_cards() {
  e2e_add_card "$1" "Hansen" "Gade 1" "Odense" 1
  e2e_add_card "$1" "Jensen" "Vej 2" "Århus" 2
  e2e_add_card "$1" "Ølsted" "Sti 3" "Ærø" 3
}
# F5 on the three-card file $1.dat, kept: the main menu without a notice.
trash_file() {
  three_cards "$1.dat"
  cp "$1.dat" "$scratch/$1.before"
  delete_file "$1"
  e2e_wait_for "Indtast ønske:"
  sleep 0.2
  ! e2e_screen | grep -q papirkurven || fail "$1: the trash did not take it"
  [[ ! -e $1.dat ]] || fail "$1.dat is still there"
}
# The trash directory $1 holds $2 (a copy of $scratch/$3.before) with its
# info naming the card file $cards/$3.dat.
expect_trashed() {
  cmp "$1/files/$2" "$scratch/$3.before" || fail "$1/files/$2 is not $3.dat"
  grep -qxF "Path=$cards/$3.dat" "$1/info/$2.trashinfo" || fail "$1/info/$2.trashinfo: $(cat "$1/info/$2.trashinfo")"
}
# Whether trash-list shows the path $1 (among the trashes of every mounted
# file system, where other tests may be at work).
listed() { trash-list 2> /dev/null | awk -v path="$1" '$3 == path { found = 1 } END { exit !found }'; }
empty_dir() { [[ -z $(ls -A "$1") ]] || fail "$1 is not empty: $(ls -A "$1")"; }

e2e_standard_design
restart

# $topdir/.Trash-0: a rename (the same inode), made 0700; trash-cli lists
# and restores it.
three_cards kunder.dat
inode=$(stat -c %i kunder.dat)
trash_file kunder
expect_trashed "$own" kunder.dat kunder
[[ $(stat -c %i "$own/files/kunder.dat") == "$inode" ]] || fail "F5 copied instead of renaming"
[[ $(stat -c %a "$own") == 700 ]] || fail ".Trash-0 has mode $(stat -c %a "$own")"
listed "$cards/kunder.dat" || fail "trash-list lacks kunder.dat: $(trash-list 2>&1)"
echo 0 | trash-restore > /dev/null || fail "trash-restore failed"
cmp kunder.dat "$scratch/kunder.before" || fail "restored kunder.dat differs"

# Menu 1: the three cards copied into .Trash-0, the file emptied in place.
mv kunder.dat KUNDER.DAT
inode=$(stat -c %i KUNDER.DAT)
empty_file kunder
e2e_type_line '!!!'
e2e_wait_for "Indtast ønske:"
[[ ! -s KUNDER.DAT && $(stat -c %i KUNDER.DAT) == "$inode" ]] || fail "KUNDER.DAT not emptied in place"
cp "$scratch/kunder.before" "$scratch/KUNDER.before"
cmp "$own/files/KUNDER.DAT" "$scratch/kunder.before" || fail ".Trash-0 lacks the three cards"
grep -qxF "Path=$cards/KUNDER.DAT" "$own/info/KUNDER.DAT.trashinfo" || fail "the info of KUNDER.DAT"

# $topdir/.Trash with the sticky bit: $topdir/.Trash/0.
mkdir -m 1777 "$top/.Trash"
trash_file a
expect_trashed "$top/.Trash/0" a.dat a
[[ $(stat -c %a "$top/.Trash/0") == 700 ]] || fail ".Trash/0 has mode $(stat -c %a "$top/.Trash/0")"

# A .Trash that is a link to a sticky directory, or without the sticky bit:
# not used, .Trash-0 instead.
mkdir -m 1777 "$top/sticky"
rm -rf "$top/.Trash"
ln -s sticky "$top/.Trash"
trash_file b
expect_trashed "$own" b.dat b
empty_dir "$top/sticky"
rm "$top/.Trash"
mkdir -m 0777 "$top/.Trash"
trash_file c
expect_trashed "$own" c.dat c
empty_dir "$top/.Trash"

# Links planted at the names: never followed or replaced.
printf 'urørt' > "$scratch/victim"
ln -s "$scratch/victim" "$own/files/d.dat"
ln -s "$scratch/victim" "$own/info/d.2.dat.trashinfo"
trash_file d
expect_trashed "$own" d.3.dat d
[[ $(cat "$scratch/victim") == urørt && -L $own/files/d.dat && -L $own/info/d.2.dat.trashinfo ]] ||
  fail "a planted link was followed or replaced"
[[ ! -e $own/info/d.dat.trashinfo ]] || fail "an info was left for a name given up"

# .Trash-0 of another user, or a link: not used; the home trash takes a copy.
chown 4321:4321 "$own"
trash_file e
expect_trashed "$home_trash" e.dat e
[[ ! -e $own/files/e.dat ]] || fail "another user's .Trash-0 was used"
chown 0:0 "$own"
mv "$own" "$top/elsewhere"
ln -s elsewhere "$own"
trash_file f
expect_trashed "$home_trash" f.dat f
[[ ! -e $top/elsewhere/files/f.dat ]] || fail ".Trash-0, a link, was followed"
listed "$cards/e.dat" || fail "trash-list lacks e.dat: $(trash-list 2>&1)"

# A home trash without room: nothing kept, nothing left there half made,
# and row 24 says so.
mkdir "$scratch/small"
mount -t tmpfs -o size=64k tmpfs "$scratch/small" || fail "cannot mount a tmpfs"
mounts+=("$scratch/small")
export HOME=$scratch/small
restart
head -c $((2000 * 95)) /dev/urandom > big.dat
delete_file big
e2e_wait_for "Filen kunne ikke lægges i papirkurven og er slettet"
[[ ! -e big.dat ]] || fail "big.dat was not deleted"
empty_dir "$HOME/.local/share/Trash/files"
empty_dir "$HOME/.local/share/Trash/info"
e2e_keys C-p
[[ $(e2e_wait_exit) == 0 ]] || fail "vimo did not end with 0"

# XFS: menu 1's copy is a reflink (FICLONE): it has the blocks the file had
# (no longer shared once the file is emptied).
if command -v mkfs.xfs > /dev/null && command -v filefrag > /dev/null &&
  mount_image xfs xfs 320M -m reflink=1; then
  export HOME=$scratch/home
  mkdir "$xfs/kort"
  cards=$xfs/kort
  E2E_DIR=$cards
  cd "$cards"
  e2e_standard_design
  head -c $((1000 * 95)) /dev/urandom > reflink.dat
  cp reflink.dat "$scratch/reflink.before"
  sync
  blocks() { filefrag -v "$1" | awk '$1 == "0:" { print $4 }'; }
  before=$(blocks reflink.dat)
  restart
  empty_file reflink
  e2e_type_line '!!!'
  e2e_wait_for "Indtast ønske:"
  expect_trashed "$xfs/.Trash-0" reflink.dat reflink
  [[ -n $before && $(blocks "$xfs/.Trash-0/files/reflink.dat") == "$before" ]] ||
    fail "the copy on XFS is no reflink: $(filefrag -v "$xfs/.Trash-0/files/reflink.dat")"
  e2e_keys C-p
  e2e_wait_exit > /dev/null
else
  echo "no XFS image with reflinks here: the reflink is not checked" >&2
fi
echo PASS
