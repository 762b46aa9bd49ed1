# cpack -G DEB: a package named vimo with the commands, the manual pages and
# the README under /usr, and its run-time libraries as dependencies.
set -euo pipefail
build=$(realpath "${1:?usage: $0 build-directory}")
for tool in dpkg-deb dpkg-shlibdeps file; do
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

(cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out") > "$out/log" 2>&1 ||
  fail "cpack: $(cat "$out/log")"
deb=$(echo "$out"/vimo_1.00_*.deb)
[[ -f $deb ]] || fail "no vimo_1.00_*.deb in: $(ls "$out")"
[[ $(dpkg-deb -f "$deb" Package) == vimo ]] || fail "package name $(dpkg-deb -f "$deb" Package)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 'libtinfo6\|libncursesw6'; do
  grep -q "\($library\) (>= " <<< "$depends" || fail "Depends lacks $library: '$depends'"
done
files=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in ./usr/bin/vimo ./usr/bin/vimo-csv ./usr/share/man/man1/vimo.1 \
  ./usr/share/man/man1/vimo-csv.1 ./usr/share/man/da/man1/vimo.1 \
  ./usr/share/man/da/man1/vimo-csv.1 ./usr/share/doc/vimo/README.md; do
  grep -qxF "$file" <<< "$files" || fail "the package lacks $file"
done
echo "deb: $(basename "$deb"), Depends: $depends"
