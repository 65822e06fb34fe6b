# Sourced by scripts that need a small 3D Studio file (the end-to-end runs, the fuzzers' seeds).
# A small 3D Studio file of one mesh: a chunk is its id, its length (six bytes of header
# included) and its body, all little-endian; the floats are written as their bit patterns.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
chunk() { # chunk ID BODYFILE OUTFILE
  { le16 "$1"; le32 $(($(stat -c %s "$2") + 6)); cat "$2"; } >"$3"
}
write_3ds() { # write_3ds NAME OUT
  local d; d=$(mktemp -d "${TMPDIR:-/tmp}/3ds.XXXXXX")
  # Four corners of a pillar face, 0 or 1 (0x3F800000) or 2 (0x40000000) units.
  { le16 4
    for v in 0 0 0  0x3F800000 0 0  0 0 0x3F800000  0 0x40000000 0; do le32 $((v)); done; } >"$d/v"
  { le16 2; le16 0; le16 1; le16 2; le16 7; le16 0; le16 1; le16 3; le16 7; } >"$d/f"
  chunk 0x4110 "$d/v" "$d/vc"; chunk 0x4120 "$d/f" "$d/fc"
  cat "$d/vc" "$d/fc" >"$d/mesh"; chunk 0x4100 "$d/mesh" "$d/meshc"
  { printf '%s\0' "$1"; cat "$d/meshc"; } >"$d/obj"; chunk 0x4000 "$d/obj" "$d/objc"
  chunk 0x3D3D "$d/objc" "$d/edit"; chunk 0x4D4D "$d/edit" "$2"
  rm -rf "$d"
}
