# The figures of a card file on GlusterFS beside the same on a local
# directory: a card's save with its sync (bench/card_save_bench), and at
# 1,000,000 cards the listing's first page, find and the sorted view, each
# beside `cat` of the same file on the same mount (bench/query_bench). The
# volume is the test bed's (tests/distributed/lib.sh): three bricks in a
# network namespace, a replica-3 volume on its defaults, one FUSE client.
#
#   bash bench/on_gluster.sh VIMO VIMO_CSV defaults|db-workload CARD_SAVE_BENCH QUERY_BENCH
source "$(dirname "$0")/../tests/distributed/lib.sh"
SAVE=$(realpath "${4:?usage: $0 vimo vimo-csv options card_save_bench query_bench}")
QUERY=$(realpath "${5:?usage: $0 vimo vimo-csv options card_save_bench query_bench}")
filter='(SortedViewFirstPage|ScreenListingFirstPage|FindLastCard)/1000000/'

gl_servers
gl_mount 1
local_dir=$(mktemp -d /tmp/vimo-bench-local.XXXXXX)
for where in "$(gl_dir 1)" "$local_dir"; do
  echo "== $where"
  "$SAVE" "$where"
  VIMO_BENCH_DIR=$where "$QUERY" --benchmark_filter="$filter" 2>&1 |
    grep -E '^(Sorted|Screen|Find)' || true
done
rm -rf "$local_dir"
