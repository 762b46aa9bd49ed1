#!/usr/bin/env bash
# tools/check_layers on a tree of planted includes: each wrong-way include is
# named with its file, line, header and rule; the right-way ones pass.
set -euo pipefail
check=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
mkdir -p os console terminal records state shell design cards listing query csv testing tests fuzz
put() { printf '%b' "$2" > "$1"; }
put os/disk.cc '#include <vector>\n#include "os/run_error.h"\n#include "console/screen.h"\n'
put os/posix_printer.h '#include "console/printer.h"\n'
put console/console.cc '#include "os/disk.h"\n#include "records/record_file.h"\n#include "state/program_state.h"\n'
put console/screen.h '#include "terminal/key_decoder.h"\n'
put terminal/renderer.cc '#include "console/screen.h"\n#include "records/card_record.h"\n'
put records/record_file.cc '#include "os/disk.h"\n#include "console/lock_wait.h"\n#include "cards/card_file.h"\n'
put state/program_state.h '#include "records/card_record.h"\n#include "console/platform.h"\n#include "design/labels.h"\n'
put state/screen_helpers.cc '#include "terminal/terminal.h"\n'
put design/labels.cc '#include "state/program_state.h"\n#include "cards/card_file.h"\n'
put cards/add.cc '#include "design/labels.h"\n#include "listing/card_lines.h"\n'
put listing/screen_listing.cc '#include "cards/card_file.h"\n#include "design/labels.h"\n#include "shell/main_loop.h"\n#include "query/extract.h"\n'
put listing/screen_listing_test.cc '#include "testing/virtual_console.h"\n#include "shell/main_loop.h"\n'
put query/extract.cc '#include "testing/virtual_console.h"\n#include "terminal/terminal.h"\n'
put csv/card_csv.cc '#include "records/card_number_rule.h"\n#include "state/program_state.h"\n#include "console/screen.h"\n#include "cards/card_file.h"\n'
put shell/main.cc '#include "terminal/terminal.h"\n#include "query/extract.h"\n#include "testing/memory_disk.h"\n'
put testing/virtual_console.cc '#include "shell/main_loop.h"\n#include "terminal/terminal.h"\n'
put tests/e2e.cc '#include "testing/memory_disk.h"\n'
put fuzz/program_fuzz.cc '#include "shell/main_loop.h"\n#include "testing/memory_disk.h"\n'

status=0
out=$("$check" "$dir") || status=$?
expected='cards/add.cc:2: cards/ may not include "listing/card_lines.h" (cards/ may include only design/, state/, records/, console/, os/)
console/console.cc:2: console/ may not include "records/record_file.h" (console/ may include only os/)
console/console.cc:3: console/ may not include "state/program_state.h" (console/ may include only os/)
console/screen.h:1: console/ may not include "terminal/key_decoder.h" (console/ may include only os/)
csv/card_csv.cc:2: csv/ may not include "state/program_state.h" (csv/ may include only records/, os/)
csv/card_csv.cc:3: csv/ may not include "console/screen.h" (csv/ may include only records/, os/)
csv/card_csv.cc:4: csv/ may not include "cards/card_file.h" (csv/ may include only records/, os/)
design/labels.cc:2: design/ may not include "cards/card_file.h" (design/ may include only state/, records/, console/, os/)
listing/screen_listing.cc:3: listing/ may not include "shell/main_loop.h" (listing/ may include only cards/, design/, state/, records/, console/, os/)
listing/screen_listing.cc:4: listing/ may not include "query/extract.h" (listing/ may include only cards/, design/, state/, records/, console/, os/)
listing/screen_listing_test.cc:2: listing/ may not include "shell/main_loop.h" (listing/ may include only cards/, design/, state/, records/, console/, os/)
os/disk.cc:3: os/ may not include "console/screen.h" (os/ includes nothing of ours)
os/posix_printer.h:1: os/ may not include "console/printer.h" (os/ includes nothing of ours)
query/extract.cc:1: query/ may not include "testing/virtual_console.h" (only tests, tests/, fuzz/ and bench/ include testing/)
query/extract.cc:2: query/ may not include "terminal/terminal.h" (query/ may include only cards/, design/, state/, records/, console/, os/)
records/record_file.cc:2: records/ may not include "console/lock_wait.h" (records/ may include only os/)
records/record_file.cc:3: records/ may not include "cards/card_file.h" (records/ may include only os/)
shell/main.cc:3: shell/ may not include "testing/memory_disk.h" (only tests, tests/, fuzz/ and bench/ include testing/)
state/program_state.h:3: state/ may not include "design/labels.h" (state/ may include only records/, console/, os/)
state/screen_helpers.cc:1: state/ may not include "terminal/terminal.h" (state/ may include only records/, console/, os/)
terminal/renderer.cc:2: terminal/ may not include "records/card_record.h" (terminal/ may include only console/, os/)'
if [[ $status -eq 0 ]]; then
  echo "check_layers passed a tree with wrong-way includes" >&2
  exit 1
fi
if [[ $out != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$out") >&2 || true
  exit 1
fi
# The same tree without the wrong ones passes.
rm -rf "${dir:?}"/*
mkdir -p os console records cards listing csv
put os/disk.cc '#include "os/run_error.h"\n'
put console/console.cc '#include "os/disk.h"\n#include "console/screen.h"\n'
put records/record_file.cc '#include "os/lock_wait.h"\n'
put cards/add.cc '#include "design/labels.h"\n#include "state/screen_helpers.h"\n'
put listing/screen_listing_test.cc '#include "testing/virtual_console.h"\n#include "cards/card_file.h"\n'
put csv/card_csv.cc '#include "records/card_number_rule.h"\n#include "os/cp865.h"\n'
"$check" "$dir"
