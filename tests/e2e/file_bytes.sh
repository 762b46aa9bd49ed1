# The program's files written byte by byte, as the old program left them:
# the design files, and the texts and numbers of a card. Sourced by the
# end-to-end and the several-machine test libraries, which each define fail.

# Writes the byte of value $3 at offset $2 of file $1.
_e2e_put_byte() {
  # shellcheck disable=SC2059
  printf "\\$(printf '%03o' "$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# Writes text $4 (UTF-8, stored in code page 865) as a length byte and at
# most $3 characters at offset $2 of file $1.
_e2e_put_text() {
  local file=$1 offset=$2 capacity=$3 bytes
  bytes=$(mktemp)
  printf '%s' "$4" | iconv -f UTF-8 -t CP865 | head -c "$capacity" > "$bytes"
  _e2e_put_byte "$file" "$offset" "$(stat -c %s "$bytes")"
  dd if="$bytes" of="$file" bs=1 seek=$((offset + 1)) conv=notrunc status=none
  rm -f "$bytes"
}

# e2e_design_files_in DIR BACKGROUND TEXT_COLOUR HEADING TITLE ITEM1 .. ITEM8 LABEL1 .. LABEL4
# Writes design.001 (heading, menu title, eight item texts), design.002
# (four field labels) and design.003 (colours) into directory DIR.
e2e_design_files_in() {
  (($# == 17)) || fail "e2e_design_files_in takes a directory and 16 values, not $(($# - 1))"
  local d1=$1/design.001 d2=$1/design.002 d3=$1/design.003 f offset i=6
  for f in "$d1" "$d2" "$d3"; do head -c 256 /dev/zero > "$f"; done
  _e2e_put_byte "$d3" 170 "$2"
  _e2e_put_byte "$d3" 192 "$3"
  _e2e_put_text "$d1" 235 20 "$4"
  _e2e_put_text "$d1" 0 20 "$5"
  for offset in 32 64 96 128 149 171 193 214; do
    _e2e_put_text "$d1" "$offset" 20 "${!i}"
    i=$((i + 1))
  done
  for offset in 21 53 85 117; do
    _e2e_put_text "$d2" "$offset" 10 "${!i}"
    i=$((i + 1))
  done
}
