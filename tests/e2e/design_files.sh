# The harness writes each design value at its offset, in code page 865.
source "$(dirname "$0")/lib.sh"

e2e_design_files 4 15 "Øverst" "Menu" a b c d e f g h12345678901234567890xyz \
  "Navn" "Gade" "By" "Telefonnummer"

hex() { od -An -tx1 -j "$2" -N "$3" "$E2E_DIR/$1" | tr -d ' \n'; }
expect() {
  [[ $(hex "$1" "$2" "$3") == "$4" ]] || fail "$1 at $2: $(hex "$1" "$2" "$3"), expected $4"
}

for f in design.001 design.002 design.003; do
  [[ $(stat -c %s "$E2E_DIR/$f") == 256 ]] || fail "$f is not 256 bytes"
done
expect design.003 170 1 04
expect design.003 192 1 0f
expect design.001 235 7 069d7665727374  # "Øverst"
expect design.001 0 5 044d656e75
expect design.001 32 2 0161
expect design.001 193 2 0167
expect design.001 214 21 146831323334353637383930313233343536373839  # cut to 20
expect design.002 21 5 044e61766e
expect design.002 85 3 024279
expect design.002 117 11 0a54656c65666f6e6e756d  # cut to 10
