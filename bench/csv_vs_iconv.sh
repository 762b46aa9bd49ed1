#!/usr/bin/env bash
# vimo-csv export and import of 1,000,000 cards, best of three each, with
# the page cache warm: the export against `iconv -f CP865 -t UTF-8` over
# the card file, the import (its own sync included) against
# `iconv -f UTF-8 -t CP865` over the CSV (not synced).
# Run by hand: bench/csv_vs_iconv.sh build/csv/vimo-csv
set -euo pipefail
csv=$(realpath "${1:?usage: $0 path/to/vimo-csv}")
cards=${2:-1000000}
dir=$(mktemp -d "${TMPDIR:-/tmp}/vimo-csv-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"

# Texts of every length with Danish letters, commas and quotes.
LC_ALL=C.UTF-8 awk -v n="$cards" 'BEGIN {
  split("Hansen|Ærø Købmand|Søren Østergård|\"Den gamle\" kro|Åbenrå, Storegade 7|Jensen & Co", names, "|")
  print "Navn,Felt2,Felt3,Nummer"
  for (i = 0; i < n; i++) {
    a = names[i % 6 + 1]; b = names[(i * 7) % 6 + 1]; c = names[(i * 13) % 6 + 1]
    gsub(/"/, "\"\"", a); gsub(/"/, "\"\"", b); gsub(/"/, "\"\"", c)
    printf "\"%s %d\",\"%s\",\"%s\",%d\n", a, i % 100000, b, c, i % 65536 - 32768
  }
}' > in.csv
"$csv" import cards.dat < in.csv
echo "$(($(stat -c %s cards.dat) / 95)) cards, $(stat -c %s cards.dat) bytes" >&2

best() {  # best of three wall-clock times of "$@", in ms
  local best=999999 i t0 t1
  for i in 1 2 3; do
    t0=$(date +%s%N)
    "$@"
    t1=$(date +%s%N)
    ((best = (t1 - t0) / 1000000 < best ? (t1 - t0) / 1000000 : best))
  done
  echo $best
}
import() { rm -f back.dat && "$csv" import back.dat < out.csv; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
export_iconv_ms=$(best sh -c 'iconv -f CP865 -t UTF-8 cards.dat > iconv.out')
export_ms=$(best sh -c "'$csv' export cards.dat > out.csv")
import_iconv_ms=$(best sh -c 'iconv -f UTF-8 -t CP865 out.csv > iconv.out')
import_ms=$(best import)
cmp -s cards.dat back.dat || echo "the round trip changed the cards" >&2
echo "vimo-csv export: $export_ms ms, iconv -f CP865 -t UTF-8: $export_iconv_ms ms ($(ratio "$export_ms" "$export_iconv_ms"))"
echo "vimo-csv import: $import_ms ms, iconv -f UTF-8 -t CP865: $import_iconv_ms ms ($(ratio "$import_ms" "$import_iconv_ms"))"
