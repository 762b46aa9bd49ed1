# cpack -G DEB: a package named vimo with the commands, the manual pages, the
# README, the copyright file, the changelog and the desktop entry under /usr,
# and its run-time libraries as dependencies; lintian finds no error and no
# warning in it, the commands are hardened, the desktop entry is valid.
set -euo pipefail
build=$(realpath "${1:?usage: $0 build-directory [hardened|plain]}")
hardening=${2:-hardened}
for tool in dpkg-deb dpkg-shlibdeps file lintian hardening-check desktop-file-validate; do
  if ! command -v $tool > /dev/null; then
    echo "SKIP: $tool is not installed" >&2
    exit 77
  fi
done
out=$(mktemp -d "${TMPDIR:-/tmp}/vimo-deb.XXXXXX")
trap 'rm -rf "$out"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Under a restrictive umask, which must not reach the package's directories.
(umask 077 && cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out") \
  > "$out/log" 2>&1 || fail "cpack: $(cat "$out/log")"
deb=$(echo "$out"/vimo_1.00_*.deb)
[[ -f $deb ]] || fail "no vimo_1.00_*.deb in: $(ls "$out")"
[[ $(dpkg-deb -f "$deb" Package) == vimo ]] || fail "package name $(dpkg-deb -f "$deb" Package)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 'libtinfo6\|libncursesw6'; do
  grep -q "\($library\) (>= " <<< "$depends" || fail "Depends lacks $library: '$depends'"
done
files=$(dpkg-deb -c "$deb" | awk '{print $NF}')
while read -r file; do
  grep -qxF "./usr/$file" <<< "$files" || fail "the package lacks /usr/$file"
done < <(grep -v '^#' "$(dirname "$0")/package_files")

# lintian as a distribution runs it: any error or warning fails (root is
# told that lintian would rather not run as root; that note is not a finding).
if ! report=$(lintian --fail-on error,warning "$deb" 2>&1); then
  fail "lintian: $(grep -v 'running with root privileges' <<< "$report")"
fi
root="$out/root"
dpkg-deb -x "$deb" "$root"
# Control-flow marks are left out: the C runtime's own start files lack them.
if [[ $hardening == hardened ]]; then
  hardening-check --nocfprotection "$root/usr/bin/vimo" "$root/usr/bin/vimo-csv" \
    > "$out/hardening" 2>&1 || fail "hardening-check: $(cat "$out/hardening")"
else
  echo "deb: a build without the hardening flags; hardening-check left out"
fi
desktop-file-validate "$root/usr/share/applications/vimo.desktop" > "$out/desktop" 2>&1 ||
  fail "desktop-file-validate: $(cat "$out/desktop")"
[[ ! -s $out/desktop ]] || fail "desktop-file-validate: $(cat "$out/desktop")"
# The changelog's latest entry is this version.
zcat "$root/usr/share/doc/vimo/changelog.gz" > "$out/changelog"
version=$(dpkg-parsechangelog -l "$out/changelog" -S Version)
[[ $version == "$(dpkg-deb -f "$deb" Version)" ]] ||
  fail "the changelog's latest entry is $version, the package $(dpkg-deb -f "$deb" Version)"
echo "deb: $(basename "$deb"), Depends: $depends"
