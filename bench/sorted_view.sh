#!/usr/bin/env bash
# The sorted view (menu 6) on 1,000,000 and 10,000,000 cards, on every
# processor the program may use, on two (taskset -c $TWO, by default 0,1)
# and on one (taskset -c $ONE, by default 0), beside `cat` and
# `LC_ALL=C sort -s` under the same taskset in the same run, with the time
# of each step in as many parts as the view takes and in one part; one table
# at the end. Columns: the view's time from Enter to its first page, the
# tools', its ratio to cat, its peak memory as a share of the file and the
# memory after it as a ratio to before, the load average; then its steps
# (ms) in the parts it takes: the start, counting, placing, the sort of the
# first page's runs and of the rest (which the view does as the pages come);
# then the same in one part, as on one processor.
# Run by hand: bench/sorted_view.sh build/bench/query_bench
# (SIZES=100000 for other sizes, as alternatives: SIZES="1000|100000";
# PAGES=large or PAGES=small has the view ask the system for those pages,
# where it leaves the size to the system's own policy, as in the program:
# /sys/kernel/mm/transparent_hugepage/enabled).
set -euo pipefail
bench=$(realpath "${1:?usage: $0 path/to/query_bench}")
dir=$(mktemp -d "${TMPDIR:-/tmp}/vimo-sorted-view-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
filter="^SortedView(FirstPage|Phases)/(${SIZES:-1000000|10000000})/"
two=${TWO:-0,1}
one=${ONE:-0}
export VIMO_BENCH_PAGES=${PAGES:-system}

echo "pages: $VIMO_BENCH_PAGES, $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null)" >&2
echo "all processors ($(nproc)): $(uptime)" >&2
"$bench" --benchmark_filter="$filter" --benchmark_format=json > "$dir/all.json"
echo "two processors ($two): $(uptime)" >&2
taskset -c "$two" "$bench" --benchmark_filter="$filter" --benchmark_format=json > "$dir/two.json"
echo "one processor ($one): $(uptime)" >&2
taskset -c "$one" "$bench" --benchmark_filter="$filter" --benchmark_format=json > "$dir/one.json"

# The counters of each benchmark, one line each: processors, name, key=value...
table() {
  awk -v cpus="$2" '
    /"name":/ { gsub(/[",]/, "", $2); name = $2; line = "" }
    /"[a-z_]+": [-0-9.e+]+,?$/ && name != "" {
      key = $1; gsub(/[":]/, "", key); value = $2; gsub(/,/, "", value); line = line " " key "=" value
    }
    /^    }/ && name != "" { print cpus, name, line; name = "" }
  ' "$1"
}
{
  table "$dir/all.json" "$(nproc)"
  table "$dir/two.json" 2
  table "$dir/one.json" 1
} | awk '
  function get(line, key,   n, i, kv) {
    n = split(line, kv, " ")
    for (i = 1; i <= n; ++i) if (index(kv[i], key "=") == 1) return substr(kv[i], length(key) + 2)
    return ""
  }
  {
    split($2, parts, "/"); cards = parts[2]; line = $0
    if (parts[1] == "SortedViewFirstPage") {
      first[$1, cards] = sprintf("%8.1f %8.1f %8.1f %6.2f %6.3f %5.2f %5.1f", get(line, "vimo_ms"),
                                 get(line, "cat_ms"), get(line, "sort_ms"), get(line, "ratio_cat"),
                                 get(line, "peak_per_file"), get(line, "after_per_before"),
                                 get(line, "load"))
      rows[++n] = $1 SUBSEP cards
    } else {
      steps = sprintf("%5.1f %6.1f %6.1f %6.1f %6.1f", get(line, "start_ms"), get(line, "count_ms"),
                      get(line, "place_ms"), get(line, "first_ms"), get(line, "rest_ms"))
      if (parts[3] == "1") one[$1, cards] = steps
      else { many[$1, cards] = steps; taken[$1, cards] = get(line, "parts") }
    }
  }
  END {
    printf "%-5s %-9s %8s %8s %8s %6s %6s %5s %5s | %-5s %5s %6s %6s %6s %6s | %5s %6s %6s %6s %6s\n",
           "cpus", "cards", "view_ms", "cat_ms", "sort_ms", "x_cat", "peak", "after", "load", "parts",
           "start", "count", "place", "first", "rest", "1:st", "count", "place", "first", "rest"
    for (i = 1; i <= n; ++i) {
      split(rows[i], k, SUBSEP)
      printf "%-5s %-9s %s | %-5d %s | %s\n", k[1], k[2], first[rows[i]], taken[rows[i]],
             many[rows[i]], one[rows[i]]
    }
  }'
