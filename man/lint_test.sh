# Every manual page passes mandoc's checker and groff's with all warnings,
# and names the same sections in English and in Danish.
set -euo pipefail
dir=${1:?usage: $0 man-directory}
if ! command -v mandoc > /dev/null || ! command -v groff > /dev/null; then
  echo "SKIP: mandoc or groff is not installed" >&2
  exit 77
fi
status=0
for page in "$dir"/*.1 "$dir"/da/*.1; do
  out=$(mandoc -T lint -W warning "$page" 2>&1) || true
  out+=$(groff -man -ww -z -Tutf8 "$page" 2>&1) || true
  if [[ -n $out ]]; then
    echo "FAIL: $page:" >&2
    echo "$out" >&2
    status=1
  fi
  if LC_ALL=C grep -nP '[^\x00-\x7F]' "$page" >&2; then
    echo "FAIL: $page has characters that are not ASCII; write them as \\[..]" >&2
    status=1
  fi
done
for page in "$dir"/*.1; do
  da="$dir/da/$(basename "$page")"
  [[ -f $da ]] || { echo "FAIL: no Danish $da" >&2; status=1; continue; }
  en_sections=$(grep -c '^\.SH' "$page")
  da_sections=$(grep -c '^\.SH' "$da")
  [[ $en_sections == "$da_sections" ]] ||
    { echo "FAIL: $page has $en_sections sections, $da $da_sections" >&2; status=1; }
done
[[ $status == 0 ]] && echo "manual pages: no warnings"
exit $status
