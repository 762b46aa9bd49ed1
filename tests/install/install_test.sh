# cmake --install into a temporary prefix: the commands run from there and
# man finds their pages, in English and for the da locale.
set -euo pipefail
build=$(realpath "${1:?usage: $0 build-directory}")
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vimo-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 ||
  fail "cmake --install: $(cat "$prefix.log")"
rm -f "$prefix.log"
for file in bin/vimo bin/vimo-csv share/man/man1/vimo.1 share/man/man1/vimo-csv.1 \
  share/man/da/man1/vimo.1 share/man/da/man1/vimo-csv.1 share/doc/vimo/README.md; do
  [[ -f $prefix/$file ]] || fail "$file is not installed"
done
[[ -x $prefix/bin/vimo && -x $prefix/bin/vimo-csv ]] || fail "the commands are not executable"
[[ $("$prefix/bin/vimo" --version) == "VIMO Vizevuri 1.00" ]] || fail "installed vimo --version"
[[ $("$prefix/bin/vimo-csv" --version) == "vimo-csv (VIMO Vizevuri) 1.00" ]] ||
  fail "installed vimo-csv --version"

if ! command -v man > /dev/null; then
  echo "SKIP: man is not installed" >&2
  exit 77
fi
export MANWIDTH=80
for page in vimo vimo-csv; do
  text=$(LC_ALL=C.UTF-8 man -l "$prefix/share/man/man1/$page.1" 2> /dev/null) ||
    fail "man -l $page.1"
  [[ $text == *NAME*"$page - "*EXIT\ STATUS* ]] || fail "man -l $page.1 shows: $text"
  text=$(LC_ALL=C.UTF-8 man -l "$prefix/share/man/da/man1/$page.1" 2> /dev/null) ||
    fail "man -l da/$page.1"
  [[ $text == *NAVN*"$page - "*AFSLUTNINGSKODE* ]] || fail "man -l da/$page.1 shows: $text"
  # What `man vimo` finds with the prefix on the manual path, in each locale.
  [[ $(man -M "$prefix/share/man" -w "$page") == "$prefix/share/man/man1/$page.1" ]] ||
    fail "man -w $page: $(man -M "$prefix/share/man" -w "$page" 2>&1)"
  # man takes the Danish page only where a Danish locale is installed.
  if locale -a 2> /dev/null | grep -qi '^da_DK\.utf-\?8$'; then
    [[ $(LC_ALL=da_DK.UTF-8 man -M "$prefix/share/man" -w "$page") == \
      "$prefix/share/man/da/man1/$page.1" ]] || fail "man -w $page in the da locale"
  fi
done
echo "install: all checks passed"
