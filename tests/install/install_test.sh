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
while read -r file; do
  [[ -f $prefix/$file ]] || fail "$file is not installed"
done < <(grep -v '^#' "$(dirname "$0")/package_files")
# Every link of the installed pages to a file of their own leads to an
# installed file.
while IFS= read -r page; do
  while IFS= read -r target; do
    target=${target%%#*}
    [[ -z $target || $target == *://* ]] && continue
    [[ -e $(dirname "$page")/$target ]] ||
      fail "${page#"$prefix"/} links to $target, which is not installed"
  done < <(grep -o '](\([^)]*\))' "$page" | sed 's/^](//; s/)$//')
done < <(find "$prefix/share/doc/vimo" -name '*.md')
[[ -x $prefix/bin/vimo && -x $prefix/bin/vimo-csv ]] || fail "the commands are not executable"
[[ $("$prefix/bin/vimo" --version) == "vimo (VIMO Vizevuri) 1.00" ]] || fail "installed vimo --version"
[[ $("$prefix/bin/vimo-csv" --version) == "vimo-csv (VIMO Vizevuri) 1.00" ]] ||
  fail "installed vimo-csv --version"

if ! command -v man > /dev/null; then
  echo "SKIP: man is not installed" >&2
  exit 77
fi
if ! command -v localedef > /dev/null; then
  echo "SKIP: localedef is not installed" >&2
  exit 77
fi
# The Danish locale made here, whether or not the machine has one: man
# takes the Danish page only in a locale the C library can load.
locales="$prefix/locales"
mkdir "$locales"
localedef -i da_DK -f UTF-8 "$locales/da_DK.UTF-8" > "$prefix/localedef.log" 2>&1 ||
  fail "localedef da_DK.UTF-8: $(cat "$prefix/localedef.log")"
export MANWIDTH=80
# The prefix's pages on the manual path: man looks in a language's
# subdirectory (da/) only of the directories on MANPATH or in its own
# configuration, not of those given with -M.
export MANPATH="$prefix/share/man"
for page in vimo vimo-csv; do
  text=$(LC_ALL=C.UTF-8 man -l "$prefix/share/man/man1/$page.1.gz" 2> /dev/null) ||
    fail "man -l $page.1.gz"
  [[ $text == *NAME*"$page - "*EXIT\ STATUS* ]] || fail "man -l $page.1.gz shows: $text"
  text=$(LC_ALL=C.UTF-8 man -l "$prefix/share/man/da/man1/$page.1.gz" 2> /dev/null) ||
    fail "man -l da/$page.1.gz"
  [[ $text == *NAVN*"$page - "*AFSLUTNINGSKODE* ]] || fail "man -l da/$page.1.gz shows: $text"
  # What `man vimo` finds, in each locale.
  found=$(LC_ALL=C.UTF-8 man -w "$page" 2>&1) || true
  [[ $found == "$prefix/share/man/man1/$page.1.gz" ]] || fail "man -w $page: $found"
  found=$(LOCPATH="$locales" LC_ALL=da_DK.UTF-8 man -w "$page" 2>&1) || true
  [[ $found == "$prefix/share/man/da/man1/$page.1.gz" ]] ||
    fail "man -w $page in the da locale: $found"
done
echo "install: all checks passed"
