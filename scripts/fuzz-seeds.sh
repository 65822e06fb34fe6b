#!/usr/bin/env bash
# Writes the seed corpus of every libFuzzer target into the tree (<library>/fuzz/seeds/<target>/)
# from what a built tree makes: the demo game's levels, pictures, sounds and archives, the
# tools' samples and the billboard icons, and small texts. scripts/fuzz.sh starts each target
# from its seeds, so a short run reaches deep into the formats. Run it again when a format or
# the demo game changes, and commit the result. Usage: fuzz-seeds.sh [BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
bin="$build/bin" demo="$build/demo-game"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seeds made by hand or by a test's own writer, not from what a built tree makes: kept as they are.
hand_made=(payload-length-zero.rif undrawable-objects.rif undrawable-shapes.rif undrawable-sub-shapes.rif
  two-pictures-second-header-cut.rim zero-wide.rim overlap.ffl huge-vertex.3ds inf-vertex.3ds
  nan-vertex.3ds)
seeds() { # seeds DIR TARGET: the target's seed folder, emptied of all but the hand-made seeds
  local dir="$1/fuzz/seeds/$2" file kept name
  mkdir -p "$dir"
  for file in "$dir"/* "$dir"/.[!.]*; do
    [ -e "$file" ] || continue
    kept=false
    for name in "${hand_made[@]}"; do [ "${file##*/}" = "$name" ] && kept=true; done
    $kept || rm -rf "$file"
  done
  echo "$dir"
}
# payload LEVEL CHUNK [N]: the bytes of the level's N-th (default first) leaf of that name.
payload() {
  "$bin/rifdump" --data "$1" | awk -v id="$2" -v n="${3:-1}" '$1 == id && $2 == "leaf" && ++k == n { print $4 }' |
    xxd -r -p
}
# selected BYTE FILE: the file's bytes behind one byte that chooses a reader.
selected() { printf "\\x$(printf %02x "$1")"; cat "$2"; }

# plain LEVEL OUT: the level as a plain chunk file (the demo game writes its levels compressed).
plain() {
  if [ "$(head -c 8 "$1")" = REBCRIF1 ]; then "$bin/rifpack" d "$1" "$2" >/dev/null; else cp "$1" "$2"; fi
}
cellar="$work/cellar.rif" station="$work/station.rif"
plain "$demo/levels/cellar.rif" "$cellar"
plain "$demo/levels/station.rif" "$station"
"$bin/rifdump" --sample "$work/sample.rif"
"$bin/rifpack" c "$cellar" "$work/cellar-packed.rif" >/dev/null
(cd "$work" && "$bin/hidebank-dump" icons >/dev/null 2>&1)

d=$(seeds chunktree treeloom_fuzzer)
cp "$cellar" "$work/sample.rif" "$d/"
d=$(seeds gamefiles packwell_rif_fuzzer)
cp "$work/cellar-packed.rif" "$d/"
d=$(seeds gamefiles packwell_rim_fuzzer)
cp "$demo/graphics/anim/water1.rim" "$demo/graphics/walls/brick.rim" "$d/"
# Damaged pictures: a parse that stops part of the way keeps what it read before (error 1009).
water="$demo/graphics/anim/water1.rim" brick="$demo/graphics/walls/brick.rim"
{ cat "$water"; printf '\x17\x2a\x00'; } >"$d/water1-stray-tail.rim"
{ cat "$water"; printf 'CMAP\x00\x00'; } >"$d/water1-cut-chunk-after.rim"
{ cat "$water"; printf 'BODY\xff\xff\xff\xff\x01'; } >"$d/water1-chunk-past-end-after.rim"
head -c $(($(stat -c %s "$water") - 700)) "$water" >"$d/water1-body-cut.rim"
# Two pictures in one LIST, the second cut part of the way through its body.
form() { tail -c +$(($(grep -abo FORM "$1" | head -1 | cut -d: -f1) + 1)) "$1"; }
form "$water" >"$work/form1"
form "$brick" >"$work/form2"
size=$((4 + $(stat -c %s "$work/form1") + $(stat -c %s "$work/form2")))
{
  printf 'LIST'
  printf "$(printf '\\x%02x' $((size >> 24 & 255)) $((size >> 16 & 255)) $((size >> 8 & 255)) $((size & 255)))"
  printf 'ILBM'
  cat "$work/form1" "$work/form2"
} | head -c $((size + 8 - 1000)) >"$d/two-pictures-second-cut.rim"
d=$(seeds gamefiles packwell_ffl_fuzzer)
cp "$demo/fastfile/glass.ffl" "$demo/fastfile/anim.ffl" "$d/"
d=$(seeds gamefiles/propertypage archive_content_fuzzer)
cp "$demo/fastfile/glass.ffl" "$d/"
d=$(seeds editor/scene/level scene_level_fuzzer)
cp "$cellar" "$station" "$work/cellar-packed.rif" "$work/sample.rif" "$d/"
d=$(seeds editor/scene/level scene_merge_fuzzer)
selected 0 "$cellar" >"$d/modules.rif"
selected 1 "$station" >"$d/objects.rif"
d=$(seeds editor/scene/level scene_level_folder_fuzzer)
# Four names, the first sound folder, all of the level's chunks at the top level.
{ printf '\x04\x00\x01\x02\x03\x00\x00'; tail -c +13 "$cellar"; } >"$d/cellar-chunks"
d=$(seeds editor/scene scene_shape_fuzzer)
cp "$cellar" "$d/"
d=$(seeds editor/scene/items scene_items_record_fuzzer)
payload "$station" STDLIGHT >"$work/light" && selected 0 "$work/light" >"$d/light"
payload "$station" PLOBJLIT >"$work/placed" && selected 1 "$work/placed" >"$d/placed-light"
payload "$station" SOUNDOB2 >"$work/sound" && selected 2 "$work/sound" >"$d/sound-object"
payload "$station" ZORSTART >"$work/start" && selected 3 "$work/start" >"$d/spawn-point"
payload "$station" PARGENDA >"$work/generator" && selected 5 "$work/generator" >"$d/particle-generator"
selected 6 "$station" >"$d/level-tree"
selected 7 "$work/icons/LightSource.dds" >"$d/icon"
d=$(seeds resources/billboards hidebank_dds_fuzzer)
cp "$work/icons/LightSource.dds" "$d/"
d=$(seeds platform/sound sound_wave_fuzzer)
cp "$demo/sound/demo/drip.wav" "$d/"
d=$(seeds modules/texturestudio skinwright_index_fuzzer)
cp "$demo/fastfile/ffinfo.txt" "$d/"
d=$(seeds editor/dialogs tips_file_fuzzer)
printf 'Press F5 to redraw.\r\n; a remark\n  indented\nUse the Tools menu.\n\n' >"$d/tips.txt"
d=$(seeds editor/shell tool_arguments_fuzzer)
printf '%s\n%s' '${TARGETFILE}.${TARGETEXT} "${TARGETDIR}" ; ${ZORDIR} "two words"' \
  'lvl; rm -rf $HOME $(touch x) `y` "d" ${ZORDIR}' >"$d/variables"
d=$(seeds platform/ui ui_prompt_text_fuzzer)
printf 'Level files (*.rif)|*.rif;*.RIF|All files (*.*)|*.*||' >"$d/filter"
printf 'message IDYES Save now ?\nfile /tmp/a.rif\n' >"$d/script"
d=$(seeds platform/paths paths_confine_fuzzer)
printf 'graphics\\WALLS\\Brick.rim' >"$d/nested"
printf '..\\outside\\x.rim' >"$d/escape"
d=$(seeds platform/registry registry_hive_fuzzer)
printf 'Quillmere Registry Hive 1\n\n[Software\\Brannock Software Development\\Quillmere\\UI]\n"NumTools"=dword:00000001\n"Tool_Name00"="Editor \\"one\\""\n"Data"=hex:01,02,ff\n\nEND\n' >"$d/hive.reg"
d=$(seeds plugins/import3ds meshport_fuzzer)
source plugins/import3ds/test/write-3ds.sh
write_3ds pillar "$d/pillar.3ds"
echo "seeds written"
