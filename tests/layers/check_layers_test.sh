#!/usr/bin/env bash
# tools/check_layers on a tree of planted includes: each wrong-way include is
# named with its file, line, header and rule; the right-way ones pass.
set -euo pipefail
check=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
mkdir -p platform terminal records shell design cards listing query csv testing tests fuzz
put() { printf '%b' "$2" > "$1"; }
put platform/console.cc '#include <vector>\n#include "platform/screen.h"\n#include "shell/program_state.h"\n'
put platform/screen.h '#include "terminal/key_decoder.h"\n'
put terminal/renderer.cc '#include "platform/screen.h"\n#include "records/card_record.h"\n'
put records/card_record.h '#include "records/counted_string.h"\n#include "cards/card_file.h"\n'
put shell/program_state.h '#include "records/card_record.h"\n#include "design/labels.h"\n'
put shell/screen_helpers.cc '#include "terminal/terminal.h"\n'
put design/labels.cc '#include "shell/program_state.h"\n#include "cards/card_file.h"\n'
put cards/add.cc '#include "design/labels.h"\n#include "listing/card_lines.h"\n'
put listing/screen_listing.cc '#include "cards/card_file.h"\n#include "design/labels.h"\n#include "shell/main_loop.h"\n#include "query/extract.h"\n'
put listing/screen_listing_test.cc '#include "testing/virtual_console.h"\n#include "shell/main_loop.h"\n'
put query/extract.cc '#include "testing/virtual_console.h"\n#include "terminal/terminal.h"\n'
put csv/card_csv.cc '#include "cards/card_number.h"\n#include "records/card_record.h"\n'
put shell/main.cc '#include "terminal/terminal.h"\n#include "query/extract.h"\n#include "testing/memory_disk.h"\n'
put testing/virtual_console.cc '#include "shell/main_loop.h"\n#include "terminal/terminal.h"\n'
put tests/e2e.cc '#include "testing/memory_disk.h"\n'
put fuzz/program_fuzz.cc '#include "shell/main_loop.h"\n#include "testing/memory_disk.h"\n'

status=0
out=$("$check" "$dir") || status=$?
expected='cards/add.cc:2: cards/ may not include "listing/card_lines.h" (a feature includes no other feature but cards/ and design/ (cards/ only design/))
design/labels.cc:2: design/ may not include "cards/card_file.h" (design/ stands on the shell'"'"'s services, records/ and platform/)
listing/screen_listing.cc:3: listing/ may not include "shell/main_loop.h" (of shell/ a feature includes only program_state.h and screen_helpers.h)
listing/screen_listing.cc:4: listing/ may not include "query/extract.h" (a feature includes no other feature but cards/ and design/ (cards/ only design/))
listing/screen_listing_test.cc:2: listing/ may not include "shell/main_loop.h" (of shell/ a feature includes only program_state.h and screen_helpers.h)
platform/console.cc:3: platform/ may not include "shell/program_state.h" (platform/ includes nothing of ours above it)
platform/screen.h:1: platform/ may not include "terminal/key_decoder.h" (platform/ includes nothing of ours above it)
query/extract.cc:1: query/ may not include "testing/virtual_console.h" (only tests, tests/, fuzz/ and bench/ include testing/)
query/extract.cc:2: query/ may not include "terminal/terminal.h" (only the program (shell/) includes terminal/)
records/card_record.h:2: records/ may not include "cards/card_file.h" (records/ stands on platform/ only)
shell/main.cc:3: shell/ may not include "testing/memory_disk.h" (only tests, tests/, fuzz/ and bench/ include testing/)
shell/program_state.h:2: shell/ may not include "design/labels.h" (the shell'"'"'s services stand on records/ and platform/ only)
shell/screen_helpers.cc:1: shell/ may not include "terminal/terminal.h" (the shell'"'"'s services stand on records/ and platform/ only)
terminal/renderer.cc:2: terminal/ may not include "records/card_record.h" (terminal/ stands on platform/ only)'
if [[ $status -eq 0 ]]; then
  echo "check_layers passed a tree with wrong-way includes" >&2
  exit 1
fi
if [[ $out != "$expected" ]]; then
  diff <(echo "$expected") <(echo "$out") >&2 || true
  exit 1
fi
# The same tree without the wrong ones passes.
rm -rf "$dir"/*
mkdir -p platform cards listing
put platform/console.cc '#include "platform/screen.h"\n'
put cards/add.cc '#include "design/labels.h"\n#include "shell/screen_helpers.h"\n'
put listing/screen_listing_test.cc '#include "testing/virtual_console.h"\n#include "cards/card_file.h"\n'
"$check" "$dir"
