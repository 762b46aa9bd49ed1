# vimo-csv import holds no more than one row of its input: its peak memory
# for 10,000,000 rows and for a line of 1 GiB stays under 64 MiB, and a row
# over 64 KiB is refused at once, without reading it whole.
set -euo pipefail
csv=$(realpath "${1:?usage: $0 path/to/vimo-csv}")
[[ -x /usr/bin/time ]] || {
  echo "SKIP: /usr/bin/time is not installed" >&2
  exit 77
}
export LC_ALL=C.UTF-8
dir=$(mktemp -d "${TMPDIR:-/tmp}/vimo-csv-memory.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
limit_kb=$((64 * 1024))
# Runs vimo-csv with its peak memory in $peak_kb, exit code in $code.
measure() {
  code=0
  /usr/bin/time -f %M -o peak "$csv" "$@" 2> err || code=$?
  peak_kb=$(tail -1 peak)
}

LC_ALL=C awk 'BEGIN {
  print "Navn,Felt2,Felt3,Nummer"
  for (i = 0; i < 10000000; i++) printf "Kort %d,\"Gade %d, 2. th\",Ærø,%d\n", i, i % 1000, i % 30000
}' | { measure import ti.dat; [[ $code == 0 ]] || fail "10,000,000 rows: exit code $code: $(cat err)"; echo "$peak_kb" > ti.peak; }
[[ $(stat -c %s ti.dat) == 950000000 ]] || fail "10,000,000 rows gave $(stat -c %s ti.dat) bytes"
peak_kb=$(cat ti.peak)
echo "10,000,000 rows: peak $peak_kb KiB" >&2
((peak_kb < limit_kb)) || fail "10,000,000 rows took $peak_kb KiB"
rm ti.dat

# One line of 1 GiB: refused at its row at once, nothing written.
t0=$(date +%s%N)
head -c 1073741824 /dev/zero | tr '\0' x | {
  measure import --no-header lang.dat
  echo "$code $peak_kb" > lang.result
  cat err > lang.err
} || true # the writers end on a broken pipe
ms=$((($(date +%s%N) - t0) / 1000000))
read -r code peak_kb < lang.result
[[ $code == 1 ]] || fail "a line of 1 GiB: exit code $code"
[[ $(cat lang.err) == "vimo-csv: lang.dat: række 1: rækken er længere end 64 KiB; resten er ikke læst
vimo-csv: lang.dat: 1 række afvist, intet er skrevet" ]] || fail "a line of 1 GiB: $(cat lang.err)"
[[ ! -e lang.dat ]] || fail "a refused import left lang.dat"
echo "a line of 1 GiB refused: peak $peak_kb KiB, $ms ms" >&2
((peak_kb < limit_kb)) || fail "a line of 1 GiB took $peak_kb KiB"

# With --skip-bad it is passed over, in quotes and line ends too, and the
# rows after it are taken.
{
  printf '"'
  head -c 1073741824 /dev/zero | tr '\0' '\n'
  printf '",b,c,1\nEfter,b,c,2\n'
} | {
  measure import --no-header --skip-bad lang.dat
  echo "$code $peak_kb" > lang.result
  cat err > lang.err
}
read -r code peak_kb < lang.result
[[ $code == 0 ]] || fail "--skip-bad past a line of 1 GiB: exit code $code"
[[ $(cat lang.err) == "vimo-csv: lang.dat: række 1: rækken er længere end 64 KiB
vimo-csv: lang.dat: 1 kort tilføjet, 1 række sprunget over" ]] || fail "--skip-bad: $(cat lang.err)"
[[ $(stat -c %s lang.dat) == 95 ]] || fail "--skip-bad: lang.dat is $(stat -c %s lang.dat) bytes"
echo "a quoted field of 1 GiB passed over: peak $peak_kb KiB" >&2
((peak_kb < limit_kb)) || fail "--skip-bad past a line of 1 GiB took $peak_kb KiB"
echo "import memory: all checks passed"
