#!/usr/bin/env bash
# End-to-end runs of the Quillmere program under a virtual X display, driven by its scripted
# driver. Usage: run-e2e.sh CASE. Needs QM_PROGRAM, QM_BIN_DIR, QM_DEMO_GAME (set by CTest)
# and xvfb-run (QM_XVFB_RUN); without xvfb-run the case is skipped (exit 77).
set -euo pipefail
case_name=${1:?case}
if [[ -z "${QM_XVFB_RUN:-}" || ! -x "${QM_XVFB_RUN}" ]]; then
  echo "xvfb-run is not installed: skipping the end-to-end case $case_name"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qm-e2e-$case_name.XXXXXX")
# QM_TEST_PICTURES names a folder that keeps the screenshots of the run for a person to look at.
trap '[[ -n "${QM_TEST_PICTURES:-}" ]] && { cp "$work"/*.png "$QM_TEST_PICTURES"/ 2>/dev/null || true; }; rm -rf "$work"' EXIT
mkdir -p "$work/registry" "$work/runtime"
chmod 700 "$work/runtime"
export QUILLMERE_REGISTRY_DIR="$work/registry" XDG_RUNTIME_DIR="$work/runtime" ALSOFT_DRIVERS=null
unset QT_QPA_PLATFORM QUILLMERE_SCRIPT QUILLMERE_SCRIPT_LOG

# A sanitizer build checks the whole program for leaks: system libraries' own are suppressed,
# ours are not (the suppressions the environment names are kept).
supp="$work/lsan.supp"
cat "$(dirname "$0")/lsan-e2e.supp" >"$supp"
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]+) && -r "${BASH_REMATCH[1]}" ]]; then
  cat "${BASH_REMATCH[1]}" >>"$supp"
fi
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"

fail() {
  echo "FAIL ($case_name): $*"
  echo "--- output"
  tail -n 60 "$work/out.txt" 2>/dev/null || true
  echo "--- log"
  cat "$work/log.txt" 2>/dev/null || true
  exit 1
}

# A level to work on: a demo level when the demo game has one, else a new one of our own.
level="$work/level.rif"
demo=$(ls "$QM_DEMO_GAME"/levels/*.rif 2>/dev/null | head -n 1 || true)
if [[ -n "$demo" ]]; then cp "$demo" "$level"; else "$QM_BIN_DIR/rif" new "$level" >/dev/null 2>&1; fi
[[ -s "$level" ]] || fail "no level to open"

# run PROGRAM SCRIPT: the program's exit code in $rc, its log in $work/log.txt.
# The server runs with -noreset: a reset after the program's last connection closes makes Xvfb
# signal xvfb-run again while it removes its temporary folder, which now and then failed that
# clean-up and turned the program's exit code into xvfb-run's 5.
# The game folder is the demo's, set on the command line, unless a case empties game_args.
game_args=(--game-folder "$QM_DEMO_GAME")
# The virtual screen; a case may run on a smaller one.
screen=1280x1024
run() {
  local attempt
  for attempt in 1 2 3; do
    rc=0
    timeout 120 "$QM_XVFB_RUN" -a -s "-noreset -screen 0 ${screen}x24" "$1" "${game_args[@]}" --script "$2" --script-log "$work/log.txt" \
      >"$work/out.txt" 2>&1 || rc=$?
    # LeakSanitizer's own tracer sometimes dies at exit on a loaded machine ("Tracer caught
    # signal"), and with end-to-end runs side by side a display can be taken by another server
    # between xvfb-run's choice and its own server's start, so the program cannot connect. Neither
    # is a finding about our code, so the run is made again. Any other failure stands.
    [[ $rc != 0 ]] && grep -q -e 'Tracer caught signal' -e 'could not connect to display' "$work/out.txt" || break
    cp "$work/out.txt" "$work/out.retried-$attempt.txt"
    echo "the run could not start or its leak check could not end ($(grep -m1 -o -e 'Tracer caught signal' -e 'could not connect to display' "$work/out.txt")); running $case_name again"
  done
}
has() { grep -qxF -- "$1" "$work/log.txt" || fail "the log lacks: $1"; }
lacks() { ! grep -q -- "$1" "$work/log.txt" || fail "the log has: $1"; }
# Skinwright and Vitrine load beside the program: start-up asks nothing about them.
skinwright="# no question about the modules"

# write_3ds NAME OUT: a small 3D Studio file of one mesh.
source "$(dirname "$0")/../../../../plugins/import3ds/test/write-3ds.sh"

# user_texture SIZE BLUE RIM: a texture of the user's own, made as a new user makes one: a
# SIZE x SIZE picture (red counting across, green down, blue BLUE) written as a PNG beside the
# run's screenshots, then turned into the RIM file RIM by rimtool.
user_texture() {
  local png="$work/$(basename "$3" .rim).png"
  python3 - "$png" "$1" "$2" <<'P'
import struct, sys, zlib
w = h = int(sys.argv[2])
blue = int(sys.argv[3])
rows = b"".join(b"\0" + bytes(v for x in range(w) for v in (x & 255, y & 255, blue)) for y in range(h))
def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
              chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
P
  "$QM_BIN_DIR/rimtool" create "$png" "$3" >/dev/null || fail "rimtool made no texture from $png"
}

case "$case_name" in
address-limit)
  # The editor on every core of the machine under a 1.5 GB address-space limit: the demo level
  # opened and drawn in its four panes, then quit. (A sanitizer's shadow memory needs far more.)
  if [[ "${QM_SANITIZE:-OFF}" == ON ]]; then
    echo "a sanitizer build cannot run under an address-space limit: skipping $case_name"
    exit 77
  fi
  printf '#!/usr/bin/env bash\nulimit -v %d\nexec "%s" "$@"\n' $((1536 * 1024)) "$QM_PROGRAM" >"$work/limited.sh"
  chmod +x "$work/limited.sh"
  cat >"$work/s.txt" <<S
$skinwright
open $level
expect-status Ready.
screenshot $work/limited.png
quit
S
  run "$work/limited.sh" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc under a 1.5 GB address-space limit on $(nproc) cores"
  has "status: Opening module $level..."
  [[ -s "$work/limited.png" ]] || fail "no screenshot"
  ;;
startup)
  cat >"$work/s.txt" <<S
$skinwright
expect-title Quillmere
expect-status Ready.
expect-selection No Selection
screenshot $work/start.png
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "splash: Loading Packwell DLL..."
  has "splash: Loading Quillmere resources................"
  lacks "Unable to load Skinwright"
  has "splash: Loading Skinwright."
  has "splash: Initializing Object Gallery..."
  has "dialog: Tip of the Day"
  [[ -s "$work/start.png" ]] || fail "no screenshot"
  ;;
open-save-reload)
  # The station level when the demo game has it: its corners are not all on a round grid, so a
  # save that rounds them shows.
  if [[ -f "$QM_DEMO_GAME/levels/station.rif" ]]; then cp "$QM_DEMO_GAME/levels/station.rif" "$level"; fi
  cat >"$work/s.txt" <<S
$skinwright
open $level
expect-title Quillmere - $level
expect-status Ready.
expect-modified 0
report
screenshot $work/level.png
file $work/copy.rif
command FileSaveas
expect-title Quillmere - $work/copy.rif
expect-scene copy.rif
open $work/copy.rif
expect-title Quillmere - $work/copy.rif
expect-scene copy
file $work/copy2.rif
command FileSaveas
expect-scene copy2.rif
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "status: Opening module $level..."
  # The whole content, every chunk's bytes, must come back; only the scene's name follows the file.
  # A load and a save reverse shapes, objects and placed items among their siblings, and link
  # each shape's polygons by texture, so that its face records, their normals, texture coordinate
  # sets and animations come in another order: one cycle keeps every chunk (those four at their
  # lengths), two give the first file's order back.
  content() { "$QM_BIN_DIR/rifdump" --data "$1" 2>/dev/null | sed -E 's/^( *RIFNAME leaf) .*/\1/'; }
  polygonsUnordered() { sed -E 's/^( *(SHPPOLYS|SHPPNORM|SHPUVCRD|TEXTANIM) leaf [0-9]+) .*/\1/' "$1" | sort; }
  content "$level" >"$work/a.txt"
  content "$work/copy.rif" >"$work/b.txt"
  content "$work/copy2.rif" >"$work/c.txt"
  grep -q ' SHPRAWVT leaf [1-9][0-9]* [0-9a-f]' "$work/a.txt" || fail "rifdump read no geometry"
  diff -u <(polygonsUnordered "$work/a.txt") <(polygonsUnordered "$work/b.txt") ||
    fail "the saved copy lost or changed chunks"
  if [[ -f "$QM_DEMO_GAME/levels/station.rif" ]]; then
    ! cmp -s "$work/a.txt" "$work/b.txt" || fail "one load and save kept the order of the modules"
  fi
  diff -u "$work/a.txt" "$work/c.txt" || fail "the copy saved twice differs"
  "$QM_BIN_DIR/rif" info "$work/copy.rif" 2>/dev/null | grep -qx 'rif name copy' || fail "the copy is not named after its file"
  grep -E '^(elapsed-ms|vmrss-kb|opened-ms|started-ms):' "$work/log.txt"
  # Save As has no folder of its own: it opened in the level's folder, not in the program's (the
  # current folder), and the next start opens it where the last file was chosen.
  [[ $(grep -c "^file-dialog-folder: $work\$" "$work/log.txt") == 2 ]] ||
    fail "Save As did not open in the level's folder: $(grep '^file-dialog-folder: ' "$work/log.txt" | tr '\n' ' ')"
  mkdir -p "$work/saved"
  cat >"$work/s.txt" <<S
$skinwright
open $level
file $work/saved/third.rif
command FileSaveas
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc (second start)"
  cat >"$work/s.txt" <<S
$skinwright
command FileNewScene
cancel-file
command FileSaveas
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc (third start)"
  has "file-dialog-folder: $work/saved"
  ;;
item-commands)
  # Items added and edited through their dialogs, saved, and read back from the saved file.
  "$QM_BIN_DIR/rif" info "$level" 2>/dev/null >"$work/before.txt"
  count() { grep "^$1 " "$2" | awk '{print $NF}'; }
  cat >"$work/s.txt" <<S
$skinwright
open $level
fill-dialog brightness=100|range=5 m
command 32931
expect-modified 1
expect-selection Selected 1 Lights
fill-dialog brightness=50|range=12.5 m|colour=0x00FF80|prelighting=1
command 32772
fill-dialog generatorType=Sentry Gun|name=Gate gun|ammo=750|easy=0
command 32915
fill-dialog pgName=Sparks box|pgType=Fire|pgTime=30|pgProbability=75
command 32926
fill-dialog x=1500|y=-250|z=4000
command 32939
file $work/items.rif
command FileSaveas
open $work/items.rif
command 32815
command 32810
expect-dialog positionX=1500|positionY=-250|positionZ=4000
command 32902
screenshot $work/items.png
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  lacks "dialog-refused"
  has "dialog: Light Properties"
  has "dialog: Generator Properties"
  has "dialog: Particle Generator Properties"
  has "dialog: Enter Position"
  has "dialog-checked: Scene Settings"
  "$QM_BIN_DIR/rif" info "$work/items.rif" 2>/dev/null >"$work/after.txt"
  for kind in lights "spawn points" "particle generators"; do
    [[ $(count "$kind" "$work/after.txt") == $(( $(count "$kind" "$work/before.txt") + 1 )) ]] ||
      fail "rif info does not count one more of: $kind"
  done
  # The light browser of the reloaded level shows the edited light as it was typed.
  grep -q '^dialog-item: Static Lights/Index [0-9]*/Range \[in mm\] : 12500.000000$' "$work/log.txt" ||
    fail "the light browser lacks the edited range"
  grep -q '^dialog-item: Static Lights/Index [0-9]*/RGBColor : <0.251,0.500,0.000>$' "$work/log.txt" ||
    fail "the light browser lacks the edited colour"
  grep -q '^dialog-item: Static Lights/Index [0-9]*/Brightness : 0.500000$' "$work/log.txt" ||
    fail "the light browser lacks the edited brightness"
  grep -q '^dialog-item: Module Objects/[^/]*/Number of polygons : [0-9]*$' "$work/log.txt" ||
    fail "the object browser lists no module"
  ;;
new-modified)
  # An old time stamp shows whether the level was written again (its bytes come back the same).
  touch -d '2001-01-01 00:00:00' "$level"
  cat >"$work/s.txt" <<S
$skinwright
open $level
set-modified 1
message IDNO Current scene is not yet saved. Would you like to save it now ?
command FileNewScene
expect-title Quillmere - untitled
expect-modified 1
message IDNO is not yet saved. Save now ?
open $level
expect-title Quillmere - $level
set-modified 1
message IDYES Current scene is not yet saved. Would you like to save it now ?
command FileNewScene
expect-title Quillmere - untitled
set-modified 1
message IDYES Current scene is not yet saved. Would you like to save it now ?
cancel-file
command FileNewScene
expect-title Quillmere - untitled
expect-modified 1
message IDNO is not yet saved. Save now ?
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  [[ $(grep -c '^answer: ' "$work/log.txt") -ge 5 ]] || fail "questions missing"
  # The first New was answered No: the level was not written then; the Yes wrote it.
  [[ $(date -r "$level" +%Y) != 2001 ]] || fail "answering Yes did not save the level"
  "$QM_BIN_DIR/rif" info "$level" >/dev/null 2>&1 || fail "the saved level does not read back"
  ;;
exit-question)
  # Ending with a modified level asks first. No ends without writing; Yes saves; a Save As that
  # is cancelled keeps the editor open with the work in it.
  touch -d '2001-01-01 00:00:00' "$level"
  cat >"$work/no.txt" <<S
$skinwright
open $level
set-modified 1
message IDNO is not yet saved. Save now ?
quit
S
  run "$QM_PROGRAM" "$work/no.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "answer: IDNO"
  [[ $(date -r "$level" +%Y) == 2001 ]] || fail "answering No wrote the level"
  cat >"$work/yes.txt" <<S
$skinwright
open $level
set-modified 1
message IDYES is not yet saved. Save now ?
quit
S
  run "$QM_PROGRAM" "$work/yes.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  [[ $(date -r "$level" +%Y) != 2001 ]] || fail "answering Yes did not save the level"
  "$QM_BIN_DIR/rif" info "$level" >/dev/null 2>&1 || fail "the saved level does not read back"
  cat >"$work/cancel.txt" <<S
$skinwright
command FileNewScene
set-modified 1
message IDYES is not yet saved. Save now ?
cancel-file
quit
expect-title Quillmere - untitled
expect-modified 1
message IDYES is not yet saved. Save now ?
file $work/kept.rif
quit
S
  run "$QM_PROGRAM" "$work/cancel.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "quit: the editor stays open"
  [[ $(grep -c '^title: Quillmere - untitled$' "$work/log.txt") -ge 1 ]] || fail "no new scene"
  "$QM_BIN_DIR/rif" info "$work/kept.rif" >/dev/null 2>&1 || fail "the second answer did not save the new level"
  # Cancel takes the ending back, through File > Exit as through the window's close: the editor
  # stays with the level as it was, still modified and unwritten, until an answer lets it go.
  touch -d '2001-01-01 00:00:00' "$level"
  cat >"$work/keep.txt" <<S
$skinwright
open $level
set-modified 1
message IDCANCEL is not yet saved. Save now ?
menu File|Exit
expect-title Quillmere - $level
expect-modified 1
message IDCANCEL is not yet saved. Save now ?
quit
expect-title Quillmere - $level
expect-modified 1
message IDNO is not yet saved. Save now ?
menu File|Exit
S
  run "$QM_PROGRAM" "$work/keep.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  [[ $(grep -c '^answer: IDCANCEL' "$work/log.txt") == 2 ]] || fail "Cancel was not offered twice"
  has "quit: the editor stays open"
  [[ $(date -r "$level" +%Y) == 2001 ]] || fail "answering Cancel or No wrote the level"
  ;;
second-instance)
  # Another instance holds the guard for as long as this case runs.
  exec 9>"$XDG_RUNTIME_DIR/Quillmere2000.lock"
  flock -s 9
  printf 'message IDNO Another instance of Quillmere seems to be running.\n' >"$work/no.txt"
  run "$QM_PROGRAM" "$work/no.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "message: Another instance of Quillmere seems to be running.  Do you whish to start a second instance ?"
  lacks "^splash:"
  lacks "^title:"
  cat >"$work/yes.txt" <<S
message IDYES Another instance of Quillmere seems to be running.
$skinwright
expect-title Quillmere
quit
S
  run "$QM_PROGRAM" "$work/yes.txt"
  flock -u 9
  exec 9>&-
  [[ $rc == 0 ]] || fail "a second instance answered Yes did not start: exit code $rc"
  has "title: Quillmere"
  ;;
missing-hidebank)
  bin="$work/bin"
  mkdir -p "$bin"
  # The launcher and the editor it starts.
  cp -a "$QM_PROGRAM" "$QM_PROGRAM.bin" "$bin/"
  for f in "$QM_BIN_DIR"/*.so "$QM_BIN_DIR"/tips.txt; do
    [[ "$(basename "$f")" == libHidebank.so ]] || cp -a "$f" "$bin/"
  done
  cp -a "$QM_BIN_DIR/PlugIn" "$bin/"
  cat >"$work/s.txt" <<S
$skinwright
message IDOK Failed to load resources. Missing DLL : Hidebank.DLL !
S
  run "$bin/$(basename "$QM_PROGRAM")" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "message: Failed to load resources. Missing DLL : Hidebank.DLL !  Quillmere cannot continue !"
  lacks "^title:"
  ;;
sound-missing)
  # Without a sound device the start-up message is answered in the script while the splash
  # stands aside, not hidden under it; game mode asks again on its way in and out, above every
  # window. The driver's polygon selection shows in the status bar through the edit notice.
  cat >"$work/s.txt" <<S
$skinwright
message IDOK Failed to create Direct Sound device. You will not be able to hear sounds !
open $level
select-polygons Crate 0 1
expect-selection Selected 2 Polys
message IDOK Failed to create Direct Sound device.
command 32788
expect-game-mode 1
message IDOK Failed to create Direct Sound device.
press ESCAPE
expect-game-mode 0
quit
S
  ALSOFT_DRIVERS=no-such-driver
  run "$QM_PROGRAM" "$work/s.txt"
  ALSOFT_DRIVERS=null
  [[ $rc == 0 ]] || fail "exit code $rc"
  [[ $(grep -c '^message: Failed to create Direct Sound device' "$work/log.txt") == 3 ]] ||
    fail "the sound message was not shown at start-up and on the way into and out of game mode"
  # The first comes while the splash is up: the splash steps aside, so it cannot cover it.
  grep '^message-window: ' "$work/log.txt" | sed -n 1p | grep -qx 'message-window: .*, the splash aside, topmost' ||
    fail "the start-up message is not clear of the splash: $(grep '^message-window: ' "$work/log.txt" | sed -n 1p)"
  [[ $(grep -c '^message-window: .*topmost$' "$work/log.txt") == 3 ]] ||
    fail "the game-mode messages do not stay above every window"
  has "selection: Selected 2 Polys"
  ;;
about-and-tips)
  cat >"$work/s.txt" <<S
$skinwright
command HelpAboutQuillmere
command 121
command 57664
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  [[ $(grep -c '^dialog: Tip of the Day$' "$work/log.txt") == 2 ]] || fail "the tip of the day was not shown twice"
  [[ $(grep -c '^dialog: About Quillmere$' "$work/log.txt") == 2 ]] || fail "the about box was not shown twice"
  ;;
start-game)
  if command -v wine >/dev/null 2>&1; then
    echo "wine is installed: the game would start; skipping the case that shows the failure"
    exit 77
  fi
  cat >"$work/s.txt" <<S
$skinwright
open $level
message IDOK Zor could not be started
command FileStartZor
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  grep -q '^message: Zor could not be started: .*wine is not installed' "$work/log.txt" || fail "the failure is not shown"
  ;;
settings)
  # The panes' background is the stored "UI" "BackColor", read when the editor starts; no page
  # of the settings dialog shows or changes it. The grid spacing changed in the dialog shows at
  # once and is kept for the next start. A COLORREF holds blue in the high byte: the stored
  # 0x336699 shows as 0x996633.
  {
    printf 'Quillmere Registry Hive 1\n\n[Software]\n\n[Software\\Brannock Software Development]\n\n'
    printf '[Software\\Brannock Software Development\\Quillmere]\n\n'
    printf '[Software\\Brannock Software Development\\Quillmere\\UI]\n'
    printf '"BackColor"=dword:00336699\n'
    printf '\nEND\n'
  } >"$work/registry/HKEY_CURRENT_USER.reg"
  cat >"$work/s.txt" <<S
$skinwright
open $level
count-pixels 0x996633
count-pixels 0x808080
screenshot $work/before.png
dialog-page Grid & Rulers
dialog-set 1002 3000
dialog-set 1003 3000
dialog-set 1004 3000
dialog-screenshot $work/dialog.png
dialog-ok
command 32842
count-pixels 0x996633
count-pixels 0x808080
screenshot $work/after.png
dialog-screenshot $work/gamma.png
command 32898
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "dialog: Settings"
  has "dialog: Set Gamma"
  mapfile -t back < <(sed -n 's/^pixels: 0x996633 //p' "$work/log.txt")
  mapfile -t grid < <(sed -n 's/^pixels: 0x808080 //p' "$work/log.txt")
  [[ ${back[0]} -gt 20000 ]] || fail "the panes did not start with the stored background: ${back[*]}"
  [[ ${back[1]} -gt 20000 ]] || fail "the panes lost the background after the settings: ${back[*]}"
  [[ ${grid[0]} != "${grid[1]}" ]] || fail "the grid did not change: ${grid[*]}"
  grep -qF '"BackColor"=dword:00336699' "$work/registry/HKEY_CURRENT_USER.reg" ||
    fail "the stored background changed"
  cat >"$work/s2.txt" <<S
$skinwright
open $level
count-pixels 0x808080
count-pixels 0x996633
screenshot $work/restart.png
quit
S
  run "$QM_PROGRAM" "$work/s2.txt"
  [[ $rc == 0 ]] || fail "exit code $rc (restart)"
  [[ $(sed -n 's/^pixels: 0x996633 //p' "$work/log.txt") -gt 20000 ]] || fail "the background was not kept"
  [[ $(sed -n 's/^pixels: 0x808080 //p' "$work/log.txt") == "${grid[1]}" ]] || fail "the grid was not kept"
  if [[ -n "${QM_E2E_KEEP:-}" ]]; then cp "$work"/*.png "$QM_E2E_KEEP"/; fi
  ;;
texture-studio)
  # Two polygons of the crate go to the studio: a corner dragged, a flag switched and a texture
  # of the game folder added and given to the polygon, then OK; the level is saved and opened
  # again, and the studio shows the edit. The same edit ended
  # with Cancel leaves the level as it was.
  studio() { # studio END: the edit, ended with END
    cat <<S
select-polygons Crate 0 1
dialog expect-text u2 0.78125
dialog expect-checked translucent 0
dialog drag texture 200 0 256 64
dialog click translucent
dialog expect-text u2 1
dialog expect-text v2 0.25
dialog click add
dialog expect-rows names 2
dialog select names 1
dialog expect-text width 256
dialog screenshot $work/studio-$1.png
dialog end $1
file $QM_DEMO_GAME/graphics/floors/planks.rim
command 32894
S
  }
  # A level opened links each shape's polygons by texture. The crate's twelve triangles share one
  # texture: saved as the demo builds them, they open as 0, 11, 10, ..., 1; the one given planks
  # (the first) is the last one opened, behind all the others, and the studio shows it second.
  check() { # check POLYGONS ROW U2 V2 TRANSLUCENT WIDTH: what the reopened level shows in the studio
    cat <<S
select-polygons Crate $1
dialog select polygons $2
dialog expect-text u2 $3
dialog expect-text v2 $4
dialog expect-checked translucent $5
dialog expect-text width $6
dialog end IDCANCEL
command 32894
expect-modified 0
S
  }
  cat >"$work/s.txt" <<S
$skinwright
open $level
$(studio IDOK)
expect-modified 1
file $work/edited.rif
command FileSaveas
dialog expect-rows objects 1
dialog select objects 0
dialog screenshot $work/gallery.png
dialog end IDOK
command 32901
dialog expect-rows objects 0
dialog end IDCANCEL
command 32821
open $work/edited.rif
$(check "0 11" 1 1 0.25 1 256)
open $level
$(studio IDCANCEL)
expect-modified 0
file $work/cancelled.rif
command FileSaveas
open $work/cancelled.rif
$(check "0 1" 0 0.78125 0 0 128)
screenshot $work/after.png
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "dialog: Texture Polygons"
  [[ $(grep -c '^dialog: Halvorn Object Gallery$' "$work/log.txt") == 2 ]] || fail "the gallery was not shown twice"
  [[ $(grep -c '^dialog-expect: ' "$work/log.txt") == 22 ]] || fail "not every value was checked"
  # Steps for a dialog that never comes fail the run.
  printf 'dialog end IDOK\nquit\n' >"$work/left.txt"
  run "$QM_PROGRAM" "$work/left.txt"
  [[ $rc == 2 ]] || fail "left-over dialog steps gave exit code $rc instead of 2"
  for shot in studio-IDOK studio-IDCANCEL gallery after; do
    [[ -s "$work/$shot.png" ]] || fail "no screenshot $shot"
    [[ -z "${QM_TEST_PICTURES:-}" ]] || cp "$work/$shot.png" "$QM_TEST_PICTURES/"
  done
  ;;
outpost-crates)
  # The outpost's six crates place one shape: a crate selected hands the shape's polygons to the
  # studio once for each of them. An edit of the first crate's copy, ended with OK, reaches the
  # shape: saved and opened again, every crate shows it.
  cp "$QM_DEMO_GAME/levels/outpost.rif" "$level"
  shown() { # shown TRANSLUCENT U2: what each crate's copy of the first polygon shows
    for crate in 0 1 2 3 4 5; do
      printf 'dialog select objects %s\ndialog expect-checked translucent %s\ndialog expect-text u2 %s\n' \
        "$crate" "$1" "$2"
    done
  }
  cat >"$work/s.txt" <<S
$skinwright
open $level
select-object Crate 3
dialog expect-rows objects 6
$(shown 0 0.585938)
dialog select objects 0
dialog click translucent
dialog set-text u2 0.5
dialog end IDOK
command 32894
expect-modified 1
file $work/edited.rif
command FileSaveas
open $work/edited.rif
select-object Crate 5
$(shown 1 0.5)
dialog end IDCANCEL
command 32894
expect-modified 0
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  [[ $(grep -c '^dialog-expect: ' "$work/log.txt") == 25 ]] || fail "not every value was checked"
  ;;
import-texture-save)
  # A generated 3D Studio mesh comes in through Object > Import (the options as they open), is
  # given a texture by planar mapping, and the level is saved and opened again. The texture is
  # the user's own, as a new user makes one: a 512 x 512 picture turned into a RIM by rimtool in
  # the game folder's walls and added to the level; the coordinates it is given (0 to 1, four
  # times the texels of the 128 x 128 the polygons had) are the ones read back.
  write_3ds pillar "$work/pillar.3ds"
  cp -r "$QM_DEMO_GAME" "$work/game"
  user_texture 512 96 "$work/game/graphics/walls/mural.rim"
  game_args=(--game-folder "$work/game")
  cat >"$work/s.txt" <<S
$skinwright
open $level
dialog-ok
file $work/pillar.3ds
command 32814
expect-modified 1
file $work/game/graphics/walls/mural.rim
command 32966
current-texture walls\mural.rim
select-polygons pillar 0 1
command 32954
texture-report pillar
screenshot $work/imported.png
file $work/textured.rif
command FileSaveas
expect-modified 0
open $work/textured.rif
texture-report pillar
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "dialog: Import Object options"
  [[ $(grep -c '^texture-report: pillar walls.mural.rim u 0..1 v 0..1$' "$work/log.txt") == 2 ]] ||
    fail "the imported mesh is not textured alike before and after the reload"
  "$QM_BIN_DIR/rif" info "$work/textured.rif" >"$work/info.txt" 2>/dev/null
  before=$("$QM_BIN_DIR/rif" info "$level" 2>/dev/null | sed -n 's/^modules //p')
  grep -qx "modules $((before + 1))" "$work/info.txt" || fail "the imported module is not saved"
  ;;
import-rif-save)
  # Object > Import of a level file: the file dialog, the "Import RIF objects" dialog (every
  # object moved across, as placed objects, scaled by 1.5), the merge, a save, and the saved
  # level opened again with the imported objects in it.
  [[ -f "$QM_DEMO_GAME/levels/station.rif" && -f "$QM_DEMO_GAME/levels/cellar.rif" ]] ||
    { echo "no demo levels: skipping"; exit 77; }
  cp "$QM_DEMO_GAME/levels/station.rif" "$level"
  cp "$QM_DEMO_GAME/levels/cellar.rif" "$work/other.rif"
  cat >"$work/s.txt" <<S
$skinwright
open $level
dialog-set 1268 click
dialog-set 1307 click
dialog-set 1178 1.5
dialog-screenshot $work/import-dialog.png
dialog-ok
file $work/other.rif
command 32814
expect-modified 1
file $work/merged.rif
command FileSaveas
expect-modified 0
open $work/merged.rif
object Alcove
object Cellar
object Crate
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "dialog: Import RIF objects"
  for name in Alcove Cellar Crate; do grep -q "^object: $name at " "$work/log.txt" || fail "no $name after the reload"; done
  count() { "$QM_BIN_DIR/rif" info "$1" 2>/dev/null | sed -n "s/^$2 //p"; }
  [[ $(count "$work/merged.rif" modules) == $(count "$level" modules) ]] || fail "the modules changed"
  # The other level's modules and objects all came in as placed objects, with their shapes.
  other=$(($(count "$work/other.rif" modules) + $(count "$work/other.rif" objects)))
  [[ $(count "$work/merged.rif" objects) == $(($(count "$level" objects) + other)) ]] ||
    fail "the saved level has $(count "$work/merged.rif" objects) objects"
  [[ $(count "$work/merged.rif" shapes) == $(($(count "$level" shapes) + $(count "$work/other.rif" shapes))) ]] ||
    fail "the imported shapes are not saved"
  ;;
lighting-and-visual-modules)
  # Both computations through their dialogs on a demo level, saved and read back; the results
  # must equal those of the straightforward algorithms run on the same level by level-passes.
  # The station as the demo has it: its own ambient level is low enough for the lights to show.
  cp "$QM_DEMO_GAME/levels/station.rif" "$level" || fail "no station level in the demo"
  "$QM_BIN_DIR/level-passes" options 1 1 0 1 || fail "cannot store the lighting options"
  cat >"$work/s.txt" <<S
$skinwright
open $level
accept-dialog
command 32934
expect-modified 1
accept-dialog
command 32935
screenshot $work/passes.png
file $work/passes.rif
command FileSaveas
open $work/passes.rif
expect-scene passes
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "dialog: Raytracing Options"
  has "dialog: VisualModule Detection"
  passes() { "$QM_BIN_DIR/level-passes" "$@" 2>/dev/null; }
  passes reference "$level" "$work/reference.rif" 1 1 0 1 100000 || fail "no reference"
  passes dump "$level" >"$work/before.txt" || fail "cannot read the level"
  passes dump "$work/passes.rif" >"$work/editor.txt" || fail "cannot read the saved level"
  passes dump "$work/reference.rif" >"$work/reference.txt" || fail "cannot read the reference"
  diff -u "$work/reference.txt" "$work/editor.txt" || fail "the editor's colours or lists differ from the reference"
  ! diff -q "$work/before.txt" "$work/editor.txt" >/dev/null || fail "the computations changed nothing"
  grep -q '^visual [0-9]' "$work/editor.txt" || fail "no module sees another"
  # Lit and shadowed vertices: more than one colour.
  [[ $(grep '^colours' "$work/editor.txt" | tr ' ' '\n' | grep -v colours | sort -u | wc -l) -gt 1 ]] ||
    fail "every vertex has the same colour"
  ;;
full-lighting)
  # Full Lighting in the maximized perspective pane of the station level (ambience 0.125), before
  # and after Scene > Raytracer, with the device's lights off and on. A fully lit pane takes each
  # vertex's colour as the diffuse colour the switched-on lights light; without any light only
  # the ambient part of the material shows (a tenth of the texture), whatever the colours.
  [[ -f "$QM_DEMO_GAME/levels/station.rif" ]] || { echo "no station level: skipping"; exit 77; }
  "$QM_BIN_DIR/level-passes" ambience "$QM_DEMO_GAME/levels/station.rif" "$level" 0x2000 2>/dev/null ||
    fail "cannot prepare the level"
  "$QM_BIN_DIR/level-passes" options 1 1 0 1 2>/dev/null || fail "cannot store the lighting options"
  cat >"$work/s.txt" <<S
$skinwright
open $level
command 32857
menu View|Full Lighting
screenshot $work/unlit-dark.png
command 32809
screenshot $work/unlit-camera.png
accept-dialog
command 32934
expect-modified 1
screenshot $work/lit-camera.png
command 32809
screenshot $work/lit-dark.png
command 32838
screenshot $work/lit-lights.png
set-modified 0
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "dialog: Raytracing Options"
  mean() { python3 "$(dirname "$0")/png_pixels.py" --mean "$work/$1.png" 0.1 0.2 0.7 0.8; }
  unlit_dark=$(mean unlit-dark) unlit_camera=$(mean unlit-camera)
  lit_dark=$(mean lit-dark) lit_camera=$(mean lit-camera) lit_lights=$(mean lit-lights)
  echo "mean levels: unlit $unlit_dark / $unlit_camera (camera light), lit $lit_dark / $lit_camera (camera light) / $lit_lights (all lights)"
  awk -v a="$unlit_dark" -v b="$lit_dark" 'BEGIN { exit !(a == b && a > 2 && a < 20) }' ||
    fail "without lights the pane is not the same dim picture before and after lighting ($unlit_dark, $lit_dark)"
  awk -v a="$unlit_dark" -v b="$unlit_camera" 'BEGIN { exit !(b > a + 30) }' ||
    fail "the camera light does not light the pane ($unlit_dark, $unlit_camera)"
  awk -v u="$unlit_camera" -v l="$lit_camera" 'BEGIN { d = u - l; exit !(d > 1 || d < -1) }' ||
    fail "the vertex colours make no difference under the camera light ($unlit_camera, $lit_camera)"
  awk -v c="$lit_camera" -v l="$lit_lights" 'BEGIN { exit !(l > c) }' ||
    fail "the level's lights add nothing ($lit_camera, $lit_lights)"
  ;;
nested-menu)
  # The menu step opens popups inside menus as a click does; a disabled item ends the run.
  cat >"$work/s.txt" <<S
$skinwright
open $level
command 32794
menu Edit|Select mode|Polygon
click perspective 0.5 0.5
expect-selection Selected 1 Polys
menu Edit|Select mode|Object
click perspective 0.5 0.5
expect-selection Selected 1 Objects
menu Scene|Start Point|Current 3D Position
expect-modified 1
set-modified 0
menu View|Projection|Rear
screenshot $work/rear.png
menu View|Projection|Perspective
menu Help|Zor related Sites|Zor Publisher
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 2 ]] || fail "a disabled related-site item gave exit code $rc instead of 2"
  has "FAIL: no enabled menu item Help|Zor related Sites|Zor Publisher"
  has "selection: Selected 1 Objects"
  # The projection popup reached pane 0, which now shows the level from behind.
  has "screenshot: $work/rear.png"
  ;;
help-and-mail)
  # Help Topics opens the guide beside the program in the desktop's browser, Send Bug-Report
  # composes the report in the mail program; stand-ins for both record what they were given.
  guide="$(dirname "$QM_PROGRAM")/Halvorn/Welcome to Halvorn.html"
  [[ -s "$guide" ]] || fail "no user guide beside the program"
  mkdir -p "$work/desk"
  for tool in xdg-open xdg-email; do
    printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/%s.txt"\n' "$work" "$tool" >"$work/desk/$tool"
    chmod +x "$work/desk/$tool"
  done
  cat >"$work/s.txt" <<S
$skinwright
menu Help|Help Topics
menu Help|Send Bug-Report...
quit
S
  PATH="$work/desk:$PATH" run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  for i in $(seq 50); do [[ -s "$work/xdg-open.txt" && -s "$work/xdg-email.txt" ]] && break; sleep 0.1; done
  [[ $(cat "$work/xdg-open.txt") == "$(realpath "$guide")" || $(cat "$work/xdg-open.txt") == "$guide" ]] ||
    fail "Help Topics opened: $(cat "$work/xdg-open.txt" 2>/dev/null)"
  [[ $(cat "$work/xdg-email.txt") == "mailto:?subject=Quillmere%20Beta4%20Bug-Report" ]] ||
    fail "the mail program got: $(cat "$work/xdg-email.txt" 2>/dev/null)"
  ;;
cancel-changes-nothing)
  # The texture studio cancelled, the gallery closed either way and Replace Textures closed
  # without a replacement leave the level unmodified; a replacement made by a click on another
  # picture (the one at x 200) marks it.
  cat >"$work/s.txt" <<S
$skinwright
open $level
select-polygons Crate 0 1
dialog end IDCANCEL
command 32894
dialog end IDCANCEL
command 32821
dialog end IDOK
command 32901
dialog end IDOK
command 32932
expect-modified 0
dialog drag pictures 200 20 200 20
dialog end IDOK
file $QM_DEMO_GAME/graphics/floors/planks.rim
message IDYES replace all instances
command 32932
expect-modified 1
set-modified 0
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "dialog: Texture Polygons"
  has "dialog: Halvorn Object Gallery"
  has "message: Do you really want to replace all instances of this texture ?"
  ;;
game-folder)
  # No game folder known and none on the command line: start-up asks the folder question, and
  # the answer is kept, so the next start asks nothing. --game-folder changes it; --demo-game
  # stands in the demo only for a folder nobody chose.
  game_args=()
  mkdir -p "$work/my game" "$work/home"
  printf 'folder %s\n%s\nexpect-title Quillmere\nquit\n' "$work/my game" "$skinwright" >"$work/s.txt"
  HOME="$work/home" run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc (asked)"
  has "folder-dialog: Please select your current Zor Folder:"
  # The question opens at home, never in the program folder.
  has "folder-dialog-folder: $work/home"
  grep -rqF "$work/my game" "$work/registry" || fail "the chosen folder was not kept"
  printf '%s\nexpect-title Quillmere\nquit\n' "$skinwright" >"$work/s2.txt"
  game_args=(--demo-game)
  run "$QM_PROGRAM" "$work/s2.txt"
  [[ $rc == 0 ]] || fail "exit code $rc (kept)"
  lacks "folder-dialog:"
  grep -rqF "$work/my game" "$work/registry" || fail "--demo-game replaced a chosen folder"
  game_args=(--game-folder "$QM_DEMO_GAME")
  run "$QM_PROGRAM" "$work/s2.txt"
  [[ $rc == 0 ]] || fail "exit code $rc (--game-folder)"
  lacks "folder-dialog:"
  ! grep -rqF "$work/my game" "$work/registry" || fail "--game-folder did not replace the folder"
  # Cancelled: the message that the game is not there, and the editor starts without a game folder.
  rm -rf "$work/registry" && mkdir -p "$work/registry"
  game_args=()
  printf 'cancel-folder\nmessage IDOK Zor is not installed in the right path !\n%s\nexpect-title Quillmere\nquit\n' \
    "$skinwright" >"$work/s3.txt"
  # A home that is no absolute name is no place to open: the root is.
  HOME=home run "$QM_PROGRAM" "$work/s3.txt"
  [[ $rc == 0 ]] || fail "exit code $rc (cancelled)"
  has "folder-dialog: Please select your current Zor Folder:"
  has "folder-dialog-folder: /"
  has "message: Zor is not installed in the right path !"
  # Both come while the splash is up; it stands aside for each, and neither belongs to it.
  grep -qx 'folder-dialog-window: unowned, the splash aside' "$work/log.txt" ||
    fail "the folder question is not clear of the splash: $(grep '^folder-dialog-window: ' "$work/log.txt")"
  grep -qx 'message-window: unowned, the splash aside' "$work/log.txt" ||
    fail "the message is not clear of the splash: $(grep '^message-window: ' "$work/log.txt")"
  ;;
removed-game-folder)
  # A game folder chosen once and removed since: a plain start says so once, naming it and how to
  # choose another, and goes on; the run command's demo run uses the demo for that run only,
  # shows nothing and ends normally, and the user's choice stays recorded.
  mkdir -p "$work/old game"
  game_args=(--game-folder "$work/old game")
  printf '%s\nquit\n' "$skinwright" >"$work/s.txt"
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc (choosing the folder)"
  rm -rf "$work/old game"
  game_args=()
  printf 'message IDOK no longer exists\n%s\nexpect-title Quillmere\nquit\n' "$skinwright" >"$work/s2.txt"
  run "$QM_PROGRAM" "$work/s2.txt"
  [[ $rc == 0 ]] || fail "exit code $rc (plain start)"
  [[ $(grep -c "^message: " "$work/log.txt") == 1 ]] || fail "not exactly one message"
  grep -qF "message: The game folder recorded in the settings, $work/old game, no longer exists" "$work/log.txt" ||
    fail "the message does not name the folder"
  grep -q "^message: .*--game-folder" "$work/log.txt" || fail "the message does not say how to choose another"
  outpost="$QM_DEMO_GAME/levels/outpost.rif"
  [[ -f "$outpost" ]] || outpost=$level
  game_args=(--demo-game)
  printf 'open %s\nscreenshot %s\nquit\n' "$outpost" "$work/demo-run.png" >"$work/s3.txt"
  run "$QM_PROGRAM" "$work/s3.txt"
  [[ $rc == 0 ]] || fail "exit code $rc (the demo run)"
  lacks "^message: "
  [[ -s "$work/demo-run.png" ]] || fail "no picture of the demo run"
  grep -rqF "$work/old game" "$work/registry" || fail "the demo run replaced the recorded folder"
  ;;
demo-scene-settings)
  # Every demo level's scene settings take OK untouched: its ambient level is one the sheet takes.
  for demo_level in "$QM_DEMO_GAME"/levels/*.rif; do
    name=$(basename "$demo_level" .rif)
    cp "$demo_level" "$work/$name.rif"
    cat >"$work/s.txt" <<S
$skinwright
open $work/$name.rif
dialog screenshot $work/scene-settings-$name.png
dialog end IDOK
command 32902
screenshot $work/$name.png
message IDNO is not yet saved. Save now ?
quit
S
    run "$QM_PROGRAM" "$work/s.txt"
    [[ $rc == 0 ]] || fail "exit code $rc ($name)"
    has "dialog-end: IDOK"
    lacks "Please enter an integer"
  done
  ;;
dialog-gallery)
  # A picture of every dialog the menus open on a demo level, of every page of every sheet and
  # of the settings tree, and of the main window with each page of its scene bar on the
  # outpost, on a large and on a small screen, into the work folder (QM_TEST_PICTURES keeps them
  # for a person to look at).
  cp "$QM_DEMO_GAME/levels/station.rif" "$level" || fail "no station level in the demo"
  cp "$QM_DEMO_GAME/levels/outpost.rif" "$work/outpost.rif" || fail "no outpost level in the demo"
  for screen in 1280x1024 1024x768; do
    rm -rf "$work/registry" && mkdir -p "$work/registry"
    {
      echo "$skinwright"
      echo "open $work/outpost.rif"
      for tab in Objects Lights Textures Sounds Generators; do
        echo "tab $tab"
        echo "screenshot $work/gallery-$screen-main-$tab.png"
      done
      echo "open $level"
      # NAME COMMAND: each dialog photographed page by page and cancelled.
      while read -r name command; do
        echo "dialog screenshot-pages $work/gallery-$screen-$name"
        echo "dialog end IDCANCEL"
        echo "command $command"
      done <<D
settings 32842
scene-settings 32902
add-light 32931
add-generator 32915
add-particle-generator 32926
goto-position 32841
start-position 32939
raytracer 32934
visual-modules 32935
object-browser 32810
light-browser 32815
gamma 32898
save-screenshot 32822
customize 32882
about 57664
tip-of-the-day 121
D
      # The texture dialogs work on selected polygons.
      echo "select-polygons Hall 0 1"
      while read -r name command; do
        echo "dialog screenshot-pages $work/gallery-$screen-$name"
        echo "dialog end IDCANCEL"
        echo "command $command"
      done <<D
scale-uv 32957
shift-uv 32958
rotate-uv 32959
texture-studio 32894
D
      echo "quit"
    } >"$work/s.txt"
    run "$QM_PROGRAM" "$work/s.txt"
    [[ $rc == 0 ]] || fail "exit code $rc ($screen)"
    lacks "FAIL"
    # Every command opened its dialog, and every sheet showed more than one page.
    [[ $(grep -c '^dialog: ' "$work/log.txt") -ge 20 ]] || fail "a command opened no dialog ($screen)"
    for sheet in settings scene-settings customize; do
      [[ $(ls "$work"/gallery-$screen-$sheet-*.png 2>/dev/null | wc -l) -gt 2 ]] ||
        fail "the pages of $sheet were not all seen ($screen)"
    done
    # The window fills the screen it opens on.
    python3 - "$work/gallery-$screen-main-Objects.png" "$screen" <<'P' || fail "the window does not fill the $screen screen"
import struct, sys
w, h = struct.unpack(">II", open(sys.argv[1], "rb").read()[16:24])
sw, sh = map(int, sys.argv[2].split("x"))
sys.exit(0 if (w, h) == (sw, sh) else 1)
P
  done
  ;;
goto-position)
  # Camera > Goto Position moves the camera whichever pane is active. With the perspective pane
  # active it is that pane that is centred; with a flat pane active the perspective pane follows
  # the camera all the same: after a redraw (F5's command) it shows the same picture both ways,
  # and a click in its middle picks the same item, the one it shows there. (A click in a corner
  # of the front pane empties the selection before each picture.)
  cat >"$work/s.txt" <<S
$skinwright
open $QM_DEMO_GAME/levels/outpost.rif
command 32798
screenshot $work/start.png
click perspective 0.9 0.1
fill-dialog cameraX=2000
command 32841
click front 0.02 0.98
command 32840
screenshot $work/perspective-active.png
click perspective 0.5 0.5
selection
click perspective 0.9 0.1
fill-dialog cameraX=42000
command 32841
click front 0.02 0.98
fill-dialog cameraX=2000
command 32841
command 32840
screenshot $work/front-active.png
click perspective 0.5 0.5
selection
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  [[ $(grep -c '^dialog: Move Camera To' "$work/log.txt") == 3 ]] || fail "Goto Position did not ask three times"
  picks=$(grep '^selected: ' "$work/log.txt") || fail "the click in the perspective pane picked nothing"
  [[ $(wc -l <<<"$picks") == 2 ]] || fail "not one pick after each move: $picks"
  [[ $(sed -n 1p <<<"$picks") == $(sed -n 2p <<<"$picks") ]] ||
    fail "the perspective pane picks other items after the same move: $picks"
  # The perspective pane's middle part, inside its frame and away from the rulers.
  differ() { python3 "$(dirname "$0")/png_pixels.py" --differences "$work/$1.png" "$work/$2.png" 0.06 0.16 0.36 0.42; }
  [[ $(differ perspective-active front-active) == 0 ]] ||
    fail "the perspective pane shows another picture with the front pane active: $(differ perspective-active front-active) pixels differ"
  [[ $(differ start front-active) -gt 1000 ]] || fail "the perspective pane did not follow the camera"
  ;;
outpost)
  # The large demo level opens, and the editor's own detection finds again the visual-module
  # lists it was made with: here on a copy whose lists were cut down by a detection of range 1.
  # Each load and save reverses the modules, and the detection takes them in the order they open
  # in: the copy goes round twice, and the level the editor saves once more.
  "$QM_BIN_DIR/level-passes" reference "$QM_DEMO_GAME/levels/outpost.rif" "$work/cut.rif" 0 0 0 0 1 2>/dev/null ||
    fail "cannot cut the lists down"
  "$QM_BIN_DIR/level-passes" reference "$work/cut.rif" "$level" 0 0 0 0 1 2>/dev/null ||
    fail "cannot cut the lists down"
  "$QM_BIN_DIR/level-passes" dump "$level" 2>/dev/null | grep '^visual' >"$work/cut.txt" || fail "cannot read the copy"
  cat >"$work/s.txt" <<S
$skinwright
open $level
expect-scene outpost
accept-dialog
command 32935
screenshot $work/outpost.png
file $work/detected.rif
command FileSaveas
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "dialog: VisualModule Detection"
  "$QM_BIN_DIR/level-passes" dump "$QM_DEMO_GAME/levels/outpost.rif" 2>/dev/null | grep '^visual' >"$work/stored.txt" ||
    fail "cannot read the level"
  ! diff -q "$work/stored.txt" "$work/cut.txt" >/dev/null || fail "the copy's lists were not cut down"
  "$QM_BIN_DIR/rif" resave "$work/detected.rif" "$work/detected2.rif" 2>/dev/null || fail "cannot resave the saved level"
  "$QM_BIN_DIR/level-passes" dump "$work/detected2.rif" 2>/dev/null | grep '^visual' >"$work/detected.txt" ||
    fail "cannot read the saved level"
  [[ $(wc -l <"$work/stored.txt") -ge 6 ]] || fail "the outpost has too few modules with lists"
  diff -u "$work/stored.txt" "$work/detected.txt" || fail "the detection found other lists than the level holds"
  ;;
spoiled-outpost)
  # The outpost with every module turned by NaN: the open names the modules, and the Front, Top
  # and Left panes still show the placed objects' outlines and the items' icons.
  "$QM_BIN_DIR/rifdump" --recompile "$QM_DEMO_GAME/levels/outpost.rif" "$work/plain.rif" >/dev/null 2>&1 ||
    fail "cannot expand the outpost"
  python3 - "$work/plain.rif" "$level" <<'P' || fail "cannot spoil the outpost"
import struct, sys
data, at, spoiled = bytearray(open(sys.argv[1], 'rb').read()), 0, 0
while (at := data.find(b'OBJHEAD1', at)) >= 0:
    head = at + 12
    if struct.unpack_from('<I', data, head)[0] & 0x200:  # a module: its orientation's x is NaN
        struct.pack_into('<I', data, head + 32, 0x7FC00000)
        spoiled += 1
    at += 8
open(sys.argv[2], 'wb').write(data)
sys.exit(0 if spoiled >= 3 else 1)
P
  cat >"$work/s.txt" <<S
$skinwright
log the open is told of the modules
message IDOK items of this level hold numbers that cannot be drawn
open $level
expect-scene outpost
screenshot $work/spoiled.png
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  grep -q 'Module "Hangar": orientation NaN' "$work/log.txt" || fail "the open did not name the modules"
  # The middle of each flat pane (the view fills the window left of the scene bar, in a 2x2 grid).
  for pane in "Front 0.46 0.14 0.78 0.44" "Top 0.04 0.56 0.38 0.86" "Left 0.46 0.56 0.78 0.86"; do
    read -r name box <<<"$pane"
    items=$(python3 "$(dirname "$0")/png_pixels.py" --items "$work/spoiled.png" $box)
    [[ $items -gt 300 ]] || fail "the $name pane shows $items pixels of items"
  done
  ;;
hostile-numbers)
  # Numbers no one here wrote, in a level and in the settings: every placed object of the outpost
  # turned by the quaternion (1e17, 0, 0, 1e17), whose lighting in game mode is not a number; the
  # grid font 0x80000000 high (negated past the int range) and 10737419 wide (times 200 past it);
  # the alpha and the material's channels at 0xFFFFFFFF. The program opens the level, enters game
  # mode, shows the four panes and the settings dialog's Fonts and Material pages, and ends
  # cleanly; the sanitizer build stops at the first undefined conversion or product.
  "$QM_BIN_DIR/rifdump" --recompile "$QM_DEMO_GAME/levels/outpost.rif" "$work/plain.rif" >/dev/null 2>&1 ||
    fail "cannot expand the outpost"
  python3 - "$work/plain.rif" "$level" <<'P' || fail "cannot turn the outpost's objects"
import struct, sys
data, at, turned = bytearray(open(sys.argv[1], 'rb').read()), 0, 0
while (at := data.find(b'OBJHEAD1', at)) >= 0:
    head = at + 12
    if not struct.unpack_from('<I', data, head)[0] & 0x200:  # a placed object, not a module
        struct.pack_into('<4f', data, head + 32, 1e17, 0.0, 0.0, 1e17)
        turned += 1
    at += 8
open(sys.argv[2], 'wb').write(data)
sys.exit(0 if turned >= 10 else 1)
P
  {
    printf 'Quillmere Registry Hive 1\n\n[Software]\n\n[Software\\Brannock Software Development]\n\n'
    printf '[Software\\Brannock Software Development\\Quillmere]\n\n'
    printf '[Software\\Brannock Software Development\\Quillmere\\RenderSettings]\n'
    printf '"Alpha"=dword:ffffffff\n'
    for channel in Ambient Diffuse Specular; do
      printf '"%sRed"=dword:ffffffff\n"%sGreen"=dword:ffffffff\n"%sBlue"=dword:ffffffff\n' "$channel" "$channel" "$channel"
    done
    printf '\n[Software\\Brannock Software Development\\Quillmere\\UI]\n'
    printf '"GridFontHeight"=dword:80000000\n"GridFontWidth"=dword:00a3d70b\n'
    printf '\nEND\n'
  } >"$work/registry/HKEY_CURRENT_USER.reg"
  cat >"$work/s.txt" <<S
$skinwright
log the open is told of the turned objects
message IDOK items of this level hold numbers that cannot be drawn
open $level
expect-scene outpost
command 32788
expect-game-mode 1
hold W 10
screenshot $work/game.png
press ESCAPE
expect-game-mode 0
screenshot $work/panes.png
dialog page Fonts
dialog screenshot $work/fonts.png
dialog page Material
dialog screenshot $work/material.png
dialog end IDCANCEL
command 32842
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  for f in game panes fonts material; do [[ -s "$work/$f.png" ]] || fail "no $f screenshot"; done
  ;;
unexpected-prompt)
  printf '%s\ncommand FileOpen\nquit\n' "$skinwright" >"$work/s.txt"
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 3 ]] || fail "an unexpected file dialog gave exit code $rc instead of 3"
  grep -q '^FAIL: unexpected prompt' "$work/log.txt" || fail "the failure is not logged"
  ;;
pick-status)
  # The picks are made beside the docked scene bar, which narrows the panes.
  # The front pane of the demo level is centred on its start point (2000, -1500; the game's y
  # points down) and shows 100 m across; a point in the middle of the pane's frame lies about 100
  # units right of and below that centre, by half the ruler strips on its left and top. A quarter
  # of the frame is 25000 units.
  pane_coordinates() {
    printf 'move front 0.5 0.5\nexpect-pane 2 X=2100\nexpect-pane 3 Y=-1399\nexpect-pane 4 Z=-8\n'
    printf 'move front 0.75 0.5\nexpect-pane 2 X=27100\nexpect-pane 3 Y=-1399\nexpect-pane 4 Z=-8\n'
  }
  cat >"$work/s.txt" <<S
$skinwright
open $level
command 32794
command 32799
click perspective 0.5 0.5
expect-selection Selected 1 Polys
command 32798
click perspective 0.5 0.5
expect-selection Selected 1 Objects
click perspective 0.5 0.5 shift
expect-selection Selected 1 Objects
click front 0.02 0.98 ctrl
expect-selection No items selected
$(pane_coordinates)
screenshot $work/pick.png
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  [[ -s "$work/pick.png" ]] || fail "no screenshot"
  # A wrong expectation ends the run at once with the script's failure code and says why.
  printf '%s\nopen %s\nmove front 0.5 0.5\nexpect-pane 2 X=2101\nscreenshot %s\nquit\n' \
    "$skinwright" "$level" "$work/never.png" >"$work/wrong.txt"
  run "$QM_PROGRAM" "$work/wrong.txt"
  [[ $rc == 2 ]] || fail "a wrong expect-pane gave exit code $rc instead of 2"
  has 'FAIL: status pane 2 is "X=2100", expected "X=2101"'
  [[ ! -e "$work/never.png" ]] || fail "the run went on after a failed expectation"
  ;;
band-move-save)
  # The station level, whose objects the script names.
  [[ -f "$QM_DEMO_GAME/levels/station.rif" ]] || { echo "no station level: skipping"; exit 77; }
  cp "$QM_DEMO_GAME/levels/station.rif" "$work/station.rif"
  cat >"$work/s.txt" <<S
$skinwright
open $work/station.rif
command 32798
drag top 0.02 0.02 0.98 0.98
selection
command 32895
drag top 0.5 0.5 0.6 0.55
selection
file $work/moved.rif
command FileSaveas
open $work/moved.rif
expect-selection No items selected
object Crate 3
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  before=$(grep '^selected: object Crate 3 at ' "$work/log.txt" | sed -n 1p | sed 's/.* at //')
  after=$(grep '^selected: object Crate 3 at ' "$work/log.txt" | sed -n 2p | sed 's/.* at //')
  reloaded=$(grep '^object: Crate 3 at ' "$work/log.txt" | sed 's/.* at //')
  [[ -n "$before" && -n "$after" ]] || fail "the band did not select the crate"
  [[ "$before" != "$after" ]] || fail "the drag did not move the selection"
  # The file keeps whole units: the reloaded crate is where the move left it, to the unit.
  python3 - "$after" "$reloaded" <<'PY' || fail "the moved crate is elsewhere after reloading: $after / $reloaded"
import sys
a = [float(v) for v in sys.argv[1].split()]
b = [float(v) for v in sys.argv[2].split()]
sys.exit(0 if all(abs(x - y) <= 1.0 for x, y in zip(a, b)) else 1)
PY
  ;;
game-mode)
  cat >"$work/s.txt" <<S
$skinwright
open $level
command 32788
expect-game-mode 1
camera
hold W 30
camera
screenshot $work/game.png
press ESCAPE
expect-game-mode 0
screenshot $work/panes.png
profile Game mode|EnableFullscreen|1
command 32788
expect-game-mode 1
hold W 5
screenshot-screen $work/fullscreen.png
press ESCAPE
expect-game-mode 0
screenshot $work/panes-after.png
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  z0=$(grep '^camera: ' "$work/log.txt" | sed -n 1p | awk '{print $4}')
  z1=$(grep '^camera: ' "$work/log.txt" | sed -n 2p | awk '{print $4}')
  python3 -c "import sys; sys.exit(0 if float('$z1') > float('$z0') + 100 else 1)" ||
    fail "holding W did not fly forward: $z0 -> $z1"
  for f in game panes fullscreen panes-after; do [[ -s "$work/$f.png" ]] || fail "no $f screenshot"; done
  # Full screen covers the whole screen: the right edge shows the game picture, not the scene
  # bar docked there. The bar is flat widget background: most of its column is one colour.
  python3 "$(dirname "$0")/png_pixels.py" "$work/fullscreen.png" >"$work/edge.txt" ||
    fail "cannot read the full-screen screenshot"
  grep -qx 'right-edge game' "$work/edge.txt" || fail "full screen does not cover the screen: $(cat "$work/edge.txt")"
  # After Escape the frame is back as it was: its size, bars, docked bar and status bar.
  frame=$(python3 "$(dirname "$0")/png_pixels.py" "$work/panes.png" "$work/panes-after.png")
  [[ $frame == "frame same" ]] || fail "the frame did not come back as it was: $frame"
  ;;
game-gamma)
  # The gamma key over the game frame: "Set Gamma" comes up beside the frames, Escape closes
  # it, the game has its keys again (Escape leaves) and the panes draw as before.
  cat >"$work/s.txt" <<S
$skinwright
open $level
count-pixels 0x808080
profile Settings|GammaRed|20
command 32788
expect-game-mode 1
screenshot-screen $work/game-before-gamma.png
press E
expect-window Set Gamma
screenshot-screen $work/gamma-over-game.png
window-key Set Gamma|escape
expect-game-mode 1
press ESCAPE
expect-game-mode 0
count-pixels 0x808080
screenshot $work/panes-after.png
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "window: Set Gamma"
  has "window-key: Set Gamma escape"
  mapfile -t grid < <(sed -n 's/^pixels: 0x808080 //p' "$work/log.txt")
  # The same grid within 1% (game mode leaves the perspective camera's vectors renormalised).
  d=$((grid[0] - grid[1]))
  [[ ${grid[0]} -gt 1000 && $((d < 0 ? -d : d)) -le $((grid[0] / 100)) ]] ||
    fail "the panes did not draw as before: ${grid[*]}"
  for f in game-before-gamma gamma-over-game panes-after; do [[ -s "$work/$f.png" ]] || fail "no $f screenshot"; done
  ;;
gamma-live)
  # View > Adjust Gamma with a level open: the screen shows each slider move at once, and Cancel
  # brings back the picture shown before. Read from the screen as shown, not from a window drawn
  # again for the count. The grid's grey 128 (0x80) becomes 0x6B under the stored values (every
  # channel's exponent 1.25), and red becomes 0x35 when its slider is pulled to its end (2.25).
  cat >"$work/s.txt" <<S
$skinwright
open $level
count-screen-pixels 808080
dialog count-screen-pixels 808080
dialog count-screen-pixels 6B6B6B
dialog drag red 6 66 6 400
dialog count-screen-pixels 356B6B
dialog count-screen-pixels 6B6B6B
dialog screenshot $work/gamma-moved.png
dialog end IDCANCEL
command 32898
count-screen-pixels 808080
count-screen-pixels 6B6B6B
count-screen-pixels 356B6B
screenshot-screen $work/gamma-cancelled.png
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "dialog: Set Gamma"
  has "dialog-drag: red"
  mapfile -t grid < <(sed -n 's/^screen-pixels: 808080 //p' "$work/log.txt")
  mapfile -t opened < <(sed -n 's/^screen-pixels: 6B6B6B //p' "$work/log.txt")
  mapfile -t moved < <(sed -n 's/^screen-pixels: 356B6B //p' "$work/log.txt")
  n=${grid[0]}
  [[ $n -gt 2000 ]] || fail "the grid shows too few pixels to follow: ${grid[*]}"
  # Dialog open: the stored ramps are on the picture, nothing of the plain grid is left.
  [[ ${grid[1]} -lt $((n / 20)) && ${opened[0]} -gt $((n / 2)) ]] ||
    fail "opening the dialog did not show its ramps: grid ${grid[*]}, 6B ${opened[*]}"
  # The red slider moved: the picture follows at once.
  [[ ${moved[0]} -gt $((n / 2)) && ${opened[1]} -lt $((n / 20)) ]] ||
    fail "the picture did not follow the slider: 356B6B ${moved[*]}, 6B ${opened[*]}"
  # Cancel: the picture shown before, pixel for pixel as far as the grid goes.
  [[ ${grid[2]} == "$n" && ${opened[2]} -lt $((n / 20)) && ${moved[1]} -lt $((n / 20)) ]] ||
    fail "Cancel did not bring back the picture: grid ${grid[*]}, 6B ${opened[*]}, 356B6B ${moved[*]}"
  ;;
game-gamma-live)
  # View > Adjust Gamma over the game running in the view: the game view follows each slider
  # move, though no new game frame comes while the dialog runs, and Cancel brings back what it
  # showed. Read from the screen as shown. The game view's commonest colour is the commonest of
  # the pixels that entering game mode changed; it is counted before the dialog, with green and
  # blue dragged to their ends, and after Cancel.
  if [[ -f "$QM_DEMO_GAME/levels/outpost.rif" ]]; then cp "$QM_DEMO_GAME/levels/outpost.rif" "$level"; fi
  screen=1024x768 # four screenshots to read, at two thirds of the pixels
  cat >"$work/s.txt" <<S
$skinwright
open $level
screenshot-screen $work/editor.png
command 32788
expect-game-mode 1
hold LSHIFT 3
screenshot-screen $work/game.png
dialog drag green 6 66 6 400
dialog drag blue 6 66 6 400
dialog screenshot-screen $work/dragged.png
dialog end IDCANCEL
command 32898
screenshot-screen $work/cancelled.png
expect-game-mode 1
press ESCAPE
expect-game-mode 0
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "dialog: Set Gamma"
  has "dialog-drag: green"
  has "dialog-drag: blue"
  read -r colour counts < <(python3 - "$(dirname "$0")" "$work"/{editor,game,dragged,cancelled}.png <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from png_pixels import read_png
editor, game, *shown = [[px(x, y) for y in range(h) for x in range(w)]
                         for w, h, px in (read_png(path) for path in sys.argv[2:6])]
changed = {}
for was, now in zip(editor, game):
    if now != was:
        changed[now] = changed.get(now, 0) + 1
colour = max(changed, key=changed.get)
print('%02x%02x%02x' % colour, *[pixels.count(colour) for pixels in [game] + shown])
PY
  )
  read -r before dragged cancelled <<<"$counts"
  echo "game view's commonest colour $colour: $before before, $dragged dragged, $cancelled after Cancel"
  [[ ${before:-0} -gt 20000 ]] || fail "the game view shows too few pixels of $colour to follow: $counts"
  [[ $dragged -lt $((before / 20)) ]] || fail "the game view did not follow the sliders: $colour $counts"
  d=$((cancelled - before))
  [[ $((d < 0 ? -d : d)) -le $((before / 50)) ]] || fail "Cancel did not bring back the game view: $colour $counts"
  ;;
context-menu)
  cat >"$work/s.txt" <<S
$skinwright
open $level
rclick front 0.5 0.5
screenshot-screen $work/menu.png
menu-key Escape
expect-game-mode 0
rclick perspective 0.5 0.5
menu-key f
wait-idle
expect-game-mode 1
press ESCAPE
expect-game-mode 0
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  [[ -s "$work/menu.png" ]] || fail "no screenshot"
  ;;
tools)
  # Three stored tools: one without a command, one that asks for its arguments and one that
  # does not. Each tool writes its argv, one argument a line, beside itself. The level's name
  # (and so its module name) is full of shell characters: they must reach the tool as text.
  demo_dir=$(realpath "$QM_DEMO_GAME")
  for t in asked stored; do
    printf '#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a"; done >"$0.out"\n' >"$work/$t.sh"
    chmod +x "$work/$t.sh"
  done
  module='lvl; rm -rf $HOME $(touch pwned) `touch pwned2` '"'q'"' "d" ${ZORDIR}'
  odd="$work/$module.rif"
  {
    printf 'Quillmere Registry Hive 1\n\n[Software]\n\n[Software\\Brannock Software Development]\n\n'
    printf '[Software\\Brannock Software Development\\Quillmere]\n\n'
    printf '[Software\\Brannock Software Development\\Quillmere\\UI]\n'
    printf '"NumTools"=dword:00000003\n'
    printf '"Tool_Name00"="Nothing"\n"Tool_Cmd00"=""\n'
    printf '"Tool_Name01"="Asked"\n"Tool_Cmd01"="%s"\n"Tool_Dir01"="%s"\n' "$work/asked.sh" "$work"
    printf '"Tool_Arg01"="${TARGETFILE}.${TARGETEXT} \\"${TARGETDIR}\\" ; ${ZORDIR}"\n"Tool_Prompt01"=dword:00000001\n'
    printf '"Tool_Name02"="Stored"\n"Tool_Cmd02"="%s"\n"Tool_Dir02"="%s"\n' "$work/stored.sh" "$work"
    printf '"Tool_Arg02"="${TARGETFILE} \\"two words\\""\n'
    printf '\nEND\n'
  } >"$work/registry/HKEY_CURRENT_USER.reg"
  cat >"$work/s.txt" <<S
$skinwright
open $level
file $odd
command FileSaveas
open $odd
expect-scene $module
dialog end IDOK
menu Tools|Asked
menu Tools|Stored
wait-idle
command ToolsCustomize
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  for i in $(seq 50); do [[ -s "$work/asked.sh.out" && -s "$work/stored.sh.out" ]] && break; sleep 0.1; done
  # The level has a file: the tool gets that file's own name and path, wherever it lies.
  printf '%s\n' "$module.rif" "$work/$module" ";" "$demo_dir" >"$work/asked.expected"
  printf '%s\n' '${TARGETFILE}' 'two words' >"$work/stored.expected"
  diff -u "$work/asked.expected" "$work/asked.sh.out" || fail "the prompted tool got other arguments"
  diff -u "$work/stored.expected" "$work/stored.sh.out" || fail "the stored tool got other arguments"
  [[ ! -e "$work/pwned" && ! -e "$work/pwned2" && ! -e pwned && ! -e pwned2 ]] || fail "a module name ran a command"
  has "dialog: Tool Arguments"
  has "dialog: Customize User Interface"
  ;;
start-folder)
  # Paths the user gives are taken from the folder the editor was started in, though start-up
  # enters the program folder: the game folder however it is written (a name the program folder
  # also holds, PlugIn, included), the settings folder of the environment, the script, its log
  # and the files its steps name. Each row: the folder started in (below the start folder), the
  # options, the folder recorded (below the start folder).
  start="$work/start"
  mkdir -p "$start/sub" "$start/PlugIn" "$start/-g"
  start=$(cd "$start" && pwd -P)
  "$QM_BIN_DIR/make-demo-game" "$start/g" >/dev/null || fail "no demo game"
  for from in . sub; do
    printf '%s\nexpect-title Quillmere\nscreenshot shot.png\nquit\n' "$skinwright" >"$start/$from/s.txt"
  done
  while IFS='|' read -r from options expected; do
    rm -rf "$start/$from/reg" "$start/$from/log.txt" "$start/$from/shot.png"
    rc=0
    # shellcheck disable=SC2086 # the options are words of their own
    (cd "$start/$from" && QUILLMERE_REGISTRY_DIR=reg timeout 120 "$QM_XVFB_RUN" -a -s "-noreset -screen 0 ${screen}x24" \
      "$QM_PROGRAM" $options --script s.txt --script-log log.txt) >"$work/out.txt" 2>&1 || rc=$?
    cp "$start/$from/log.txt" "$work/log.txt" 2>/dev/null || fail "no log in the start folder ($options)"
    [[ $rc == 0 ]] || fail "exit code $rc ($from: $options)"
    grep -qxF "\"Current\"=\"$start/$expected\"" "$start/$from/reg/HKEY_CURRENT_USER.reg" ||
      fail "$from: $options did not record $start/$expected"
    [[ -s "$start/$from/shot.png" ]] || fail "no screenshot in the start folder ($options)"
  done <<'T'
.|--game-folder g|g
.|--game-folder ./g|g
sub|--game-folder ../g|g
.|--game-folder=-g|-g
.|--game-folder -g|-g
.|--game-folder ./-g|-g
.|--game-folder PlugIn|PlugIn
T
  [[ ! -e "$QM_BIN_DIR/reg" && ! -e "$QM_BIN_DIR/log.txt" && ! -e "$QM_BIN_DIR/shot.png" ]] ||
    fail "a relative path was taken from the program folder"
  # Qt's style sheet, read when the window shows, long after start-up entered the program folder.
  echo 'QMenuBar { background: #ff0000; }' >"$start/red.qss"
  printf '%s\ncount-pixels ff0000\nquit\n' "$skinwright" >"$start/s.txt"
  rc=0
  (cd "$start" && QUILLMERE_REGISTRY_DIR=reg timeout 120 "$QM_XVFB_RUN" -a -s "-noreset -screen 0 ${screen}x24" \
    "$QM_PROGRAM" -stylesheet red.qss --script s.txt --script-log "$work/log.txt") >"$work/out.txt" 2>&1 || rc=$?
  [[ $rc == 0 ]] || fail "exit code $rc (-stylesheet)"
  grep -q "^pixels: ff0000 [1-9]" "$work/log.txt" || fail "the style sheet of the start folder was not read"
  # A name beginning with a dash on its own is an option the editor does not know.
  (cd "$start" && "$QM_PROGRAM" -g) >"$work/out.txt" 2>&1 && fail "-g was taken"
  grep -qF "Unknown option '-g'" "$work/out.txt" || fail "-g was not named"
  # A $PWD that is no absolute name says nothing: the real current folder is taken. A screenshot
  # goes into a folder named in Latin-1 as into any other.
  mkdir -p "$start/sh"$'\xe9'"ts"
  printf '%s\nexpect-title Quillmere\nscreenshot %s\nquit\n' "$skinwright" "sh"$'\xe9'"ts/shot.png" >"$start/s.txt"
  for pwd in . ./ ../start; do
    rm -rf "$start/reg" "$start/sh"$'\xe9'"ts/shot.png"
    rc=0
    (cd "$start" && PWD=$pwd QUILLMERE_REGISTRY_DIR=reg timeout 120 "$QM_XVFB_RUN" -a -s "-noreset -screen 0 ${screen}x24" \
      "$QM_PROGRAM" --game-folder g --script s.txt --script-log "$work/log.txt") >"$work/out.txt" 2>&1 || rc=$?
    [[ $rc == 0 ]] || fail "exit code $rc (PWD=$pwd)"
    grep -qxF "\"Current\"=\"$start/g\"" "$start/reg/HKEY_CURRENT_USER.reg" || fail "PWD=$pwd: g was not recorded"
    [[ -s "$start/sh"$'\xe9'"ts/shot.png" ]] || fail "PWD=$pwd: no screenshot in the Latin-1 folder"
  done
  # Started in a folder removed since: a relative step is refused as a relative option is, and
  # nothing is taken from or written into the program folder.
  mkdir -p "$work/gone"
  printf '%s\nopen rel.rif\nscreenshot rel.png\nquit\n' "$skinwright" >"$work/s.txt"
  rc=0
  (cd "$work/gone" && rmdir "$work/gone" && QUILLMERE_REGISTRY_DIR="$work/registry" timeout 120 "$QM_XVFB_RUN" -a \
    -s "-noreset -screen 0 ${screen}x24" "$QM_PROGRAM" --game-folder "$start/g" --script "$work/s.txt" \
    --script-log "$work/log.txt") >"$work/out.txt" 2>&1 || rc=$?
  [[ $rc == 2 ]] || fail "exit code $rc, not 2 (a relative step from a removed folder)"
  grep -qF "no longer exists, so the relative path rel.rif names nothing" "$work/log.txt" ||
    fail "the relative step was not refused"
  [[ ! -e "$QM_BIN_DIR/rel.png" ]] || fail "a screenshot was written into the program folder"
  # Started in a folder deeper than the system's path limit: the system's reason is given.
  deep="$work/deep"
  mkdir -p "$deep"
  part=$(printf 'd%.0s' $(seq 100))
  (cd "$deep" && for _ in $(seq 45); do mkdir "$part" && cd "$part" || exit 9; done &&
    "$QM_PROGRAM" --game-folder g) >"$work/out.txt" 2>&1 && fail "a relative game folder was taken from a folder too deep"
  grep -qF "relative path g" "$work/out.txt" && grep -qF "File name too long" "$work/out.txt" ||
    fail "the message does not give the system's reason: $(head -c 300 "$work/out.txt")"
  rm -rf "$deep"
  ;;
latin1-game-folder)
  # A game folder whose name is no UTF-8 ("g", Latin-1 e-acute, "me"): chosen with --game-folder,
  # kept in the settings byte for byte, found again at the next start without it, and the demo
  # level's textures read below it (a texture not found would be a message). Once the folder is
  # gone, the message naming it shows U+FFFD for the byte, and the settings still hold the byte.
  game="$work/g"$'\xe9'"me"
  "$QM_BIN_DIR/make-demo-game" "$game" >/dev/null || fail "no demo game in a Latin-1 folder"
  game_args=(--game-folder "$game")
  printf '%s\nopen %s\nexpect-status Ready.\nscreenshot %s\nquit\n' "$skinwright" "$game/levels/outpost.rif" \
    "$work/latin1.png" >"$work/s.txt"
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc (--game-folder)"
  lacks "^message: "
  kept="\"Current\"=\"$work/g\\xe9me\""
  grep -qxF "$kept" "$work/registry/HKEY_CURRENT_USER.reg" || fail "the folder was not kept byte for byte"
  game_args=()
  printf '%s\nopen %s\nexpect-status Ready.\nscreenshot %s\nquit\n' "$skinwright" "$game/levels/outpost.rif" \
    "$work/latin1-again.png" >"$work/s2.txt"
  run "$QM_PROGRAM" "$work/s2.txt"
  [[ $rc == 0 ]] || fail "exit code $rc (the next start)"
  lacks "^message: "
  lacks "folder-dialog:"
  mv "$game" "$work/moved"
  printf 'message IDOK no longer exists\n%s\nquit\n' "$skinwright" >"$work/s3.txt"
  run "$QM_PROGRAM" "$work/s3.txt"
  [[ $rc == 0 ]] || fail "exit code $rc (the folder gone)"
  grep -qF "message: The game folder recorded in the settings, $work/g"$'\xef\xbf\xbd'"me, no longer exists" \
    "$work/log.txt" || fail "the message does not show the folder with U+FFFD"
  grep -qxF "$kept" "$work/registry/HKEY_CURRENT_USER.reg" || fail "the kept folder lost its byte"
  ;;
names-bytes)
  # A level whose names hold bytes above 0x7F in the game's code page (ü is 0xFC, 0x80 the euro
  # sign, 0x81 and 0x8D defined nowhere): an object and a module chosen by name in the object
  # browser, their Properties closed with OK and no edit, the level saved: every name comes back
  # byte for byte, and the lists showed the names decoded.
  cp "$QM_DEMO_GAME/levels/outpost.rif" "$level"
  crate=$'Cr\xfcte \x80\x81'
  yard=$'H\xf6f \x9f\x8d'
  "$QM_BIN_DIR/rif" rename "$level" "$work/n1.rif" "Crate 1" "$crate" 2>/dev/null || fail "rif rename (object)"
  "$QM_BIN_DIR/rif" rename "$work/n1.rif" "$work/n2.rif" "Yard" "$yard" 2>/dev/null || fail "rif rename (module)"
  "$QM_BIN_DIR/rif" rename "$work/n2.rif" "$work/names.rif" "Sentry" $'W\xe4chter \xa0\xff' 2>/dev/null ||
    fail "rif rename (spawn point)"
  "$QM_BIN_DIR/rif" names "$work/names.rif" 2>/dev/null | LC_ALL=C sort >"$work/names-before.txt"
  grep -qaxF "object $crate" "$work/names-before.txt" || fail "the level was not renamed"
  cat >"$work/s.txt" <<S
$skinwright
open $work/names.rif
expect-status Ready.
screenshot $work/names-bar.png
select-object Cr\xfcte \x80\x81
selection
dialog select-item tree Cr\xfcte \x80\x81
dialog screenshot $work/names-browser.png
dialog click properties
dialog end IDOK
dialog-screenshot $work/names-properties.png
dialog-ok
command 32810
dialog select-item tree H\xf6f \x9f\x8d
dialog click properties
dialog end IDOK
accept-dialog
command 32810
file $work/saved.rif
command FileSaveas
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  lacks "dialog-refused"
  lacks "^message: "
  has "selected-object: Cr"$'\xc3\xbc'"te "$'\xe2\x82\xac'"\\x81"
  LC_ALL=C grep -qaF "selected: object $crate at " "$work/log.txt" || fail "the object was not selected by its name"
  # The browser listed the names decoded from the code page (U+0081 is the control character).
  has "dialog-item: Placed Objects/Cr"$'\xc3\xbc'"te "$'\xe2\x82\xac\xc2\x81'
  has "dialog-item: Module Objects/H"$'\xc3\xb6'"f "$'\xc5\xb8\xc2\x8d'
  has "dialog-select: tree Cr"$'\xc3\xbc'"te "$'\xe2\x82\xac\xc2\x81'
  [[ $(grep -c '^dialog: Object Properties$' "$work/log.txt") == 2 ]] || fail "Properties did not open twice"
  "$QM_BIN_DIR/rif" names "$work/saved.rif" 2>/dev/null | LC_ALL=C sort >"$work/names-after.txt"
  cmp -s "$work/names-before.txt" "$work/names-after.txt" || {
    diff -a "$work/names-before.txt" "$work/names-after.txt" | cat -v
    fail "the saved names differ from the level's"
  }
  ;;
maximised-open)
  # A maximised pane stays the one pane over the view when the panes are reset to the scene: by
  # opening a level (the same one again: the same picture), by Object > Import and by the new
  # device game mode leaves behind. F8 then brings the four panes back.
  outpost="$QM_DEMO_GAME/levels/outpost.rif"
  [[ -f "$outpost" && -f "$QM_DEMO_GAME/levels/cellar.rif" ]] || { echo "no demo levels: skipping"; exit 77; }
  cat >"$work/s.txt" <<S
$skinwright
open $outpost
command 32857
log maximised
panes
screenshot $work/maximised.png
open $outpost
log opened
panes
screenshot $work/opened.png
dialog-ok
file $QM_DEMO_GAME/levels/cellar.rif
command 32814
log imported
panes
screenshot $work/imported.png
command 32788
expect-game-mode 1
press ESCAPE
expect-game-mode 0
log new-device
panes
screenshot $work/new-device.png
command 32857
log restored
panes
set-modified 0
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "dialog: Import RIF objects"
  # The pane lines after each log line: pane 0 alone shown, over the same area every time.
  panes_after() { sed -n "/^note: $1\$/,/^pane: 3 /p" "$work/log.txt" | grep '^pane: ' || true; }
  maximised=$(panes_after maximised)
  [[ $(grep -c ' shown ' <<<"$maximised") == 1 ]] || fail "maximising left other panes shown: $maximised"
  whole=$(grep ' shown ' <<<"$maximised")
  for step in opened imported new-device; do
    [[ $(panes_after $step | grep ' shown ') == "$whole" ]] ||
      fail "after the $step step the panes are: $(panes_after $step)"
  done
  [[ $(panes_after restored | grep -c ' shown ') == 4 ]] || fail "F8 did not bring the four panes back"
  # The view (left of the scene bar, below the bars) shows the same picture after the level was
  # opened again as before: no flat pane's outlines or titles over the perspective picture.
  differ() { python3 "$(dirname "$0")/png_pixels.py" --differences "$work/$1.png" "$work/$2.png" 0.02 0.1 0.75 0.9; }
  [[ $(differ maximised opened) == 0 ]] ||
    fail "the maximised pane shows another picture after the open: $(differ maximised opened) pixels differ"
  ;;
current-module)
  # The current module is the one holding the camera: after the outpost opens (its start module
  # is the Yard, its player start in the Hangar) and after Camera > Goto Position into the Depot,
  # where Add to Visual Modules then adds the pump house to the Depot's list, not the Yard's.
  # A Goto onto the doorway between the Yard and the Passage, on the face both modules' boxes
  # share, stands in the first of them in the level's order, the Yard.
  # The open is made again and the Goto with the Front pane maximised, where the perspective
  # pane, which follows the camera as it draws, is not drawn.
  outpost="$QM_DEMO_GAME/levels/outpost.rif"
  [[ -f "$outpost" ]] || { echo "no outpost level: skipping"; exit 77; }
  cp "$outpost" "$level"
  cat >"$work/s.txt" <<S
$skinwright
open $level
command 32976
current-module
screenshot $work/opened.png
click front 0.02 0.98
command 32857
open $level
current-module
fill-dialog cameraX=68000
command 32841
current-module
screenshot $work/depot.png
select-object PumpHouse
command 32977
expect-modified 1
file $work/added.rif
command FileSaveas
fill-dialog cameraX=11500|cameraY=-1500|cameraZ=24000
command 32841
current-module
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  modules=$(grep '^current-module: ' "$work/log.txt" | sed 's/^current-module: //' | paste -sd ' ')
  [[ $modules == "Hangar Hangar Depot Yard" ]] || fail "the current modules were: $modules"
  # Each module's visual list as "NAME: ID ID ...", by name (a load and a save reverse the
  # modules' order). The Depot is module 4, the pump house 7.
  lists() {
    "$QM_BIN_DIR/level-passes" dump "$1" 2>/dev/null | awk '/^module /{name=substr($0,8)}
      /^visual/{ids=""; for(i=2;i<=NF;i++){split($i,p,"/"); ids=ids" "p[1]} print name":"ids}' | sort
  }
  lists "$level" >"$work/before.txt"
  lists "$work/added.rif" >"$work/after.txt"
  [[ $(wc -l <"$work/before.txt") -ge 7 ]] || fail "cannot read the level's lists"
  ! grep -qE '^Depot:.* 7( |$)' "$work/before.txt" || fail "the Depot saw the pump house before"
  grep -qE '^Depot:.* 7$' "$work/after.txt" || fail "the Depot's list lacks the pump house: $(cat "$work/after.txt")"
  grep -qE '^PumpHouse:.* 4$' "$work/after.txt" || fail "the pump house's list lacks the Depot"
  # Every other list, the Yard's among them, is as it was.
  diff <(grep -vE '^(Depot|PumpHouse):' "$work/before.txt") <(grep -vE '^(Depot|PumpHouse):' "$work/after.txt") ||
    fail "another module's list changed"
  ;;
placed-light-colour)
  # A placed object's lamp edited as a designer does it (Lights > Browse..., the lamp under
  # "Placed Object Lights", Properties...): the colour, brightness and range the dialog takes
  # reach the file and come back in the browser when the level is opened again. The lamp is
  # the hangar's flickering one: its down colour, times and types stay as they were, and so do
  # the other lamps.
  cp "$QM_DEMO_GAME/levels/outpost.rif" "$level"
  cat >"$work/s.txt" <<S
$skinwright
open $level
dialog select-item tree Index 18
dialog click properties
dialog end IDOK
fill-dialog colour=0x0A64C8|brightness=80|range=7.5 m
command 32815
command 32815
file $work/lamp.rif
command FileSaveas
open $work/lamp.rif
command 32815
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  lacks "dialog-refused"
  has "dialog: Light Properties"
  # What the browser showed of the hangar's lamp each time: before the edit, after it, after reopening.
  lamp_lines() {
    awk -v what="$1" '
      match($0, /^dialog-item: Placed Object Lights \(dynamic\)\/Index [0-9]+\//) {
        key = substr($0, RSTART, RLENGTH); rest = substr($0, RSTART + RLENGTH)
        if (index(rest, what) == 1) line[key] = rest
        if (rest == "Associated object : Lamp Hangar") print line[key]
      }' "$work/log.txt"
  }
  lamp_lines RGBColor >"$work/colours.txt"
  [[ $(sed -n 1p "$work/colours.txt") == "RGBColor : <0.753,0.878,1.000>" ]] || fail "the lamp did not start as the demo has it"
  [[ $(sed -n 2p "$work/colours.txt") == "RGBColor : <0.627,0.314,0.031>" ]] || fail "the browser lacks the edited colour"
  [[ $(sed -n 3p "$work/colours.txt") == "RGBColor : <0.627,0.314,0.031>" ]] || fail "the edited colour did not come back"
  [[ $(lamp_lines Range | sed -n 3p) == "Range [in mm] : 7500.000000" ]] || fail "the edited range did not come back"
  [[ $(lamp_lines Brightness | sed -n 3p) == "Brightness : 0.799988" ]] || fail "the edited brightness did not come back"
  # The file: the lamp's record takes brightness 0.8 (0xCCCC), range 7500 mm and the up colour
  # 0xC8640A (the byte above it kept); every other byte of it and every other lamp stay.
  "$QM_BIN_DIR/rifdump" --data "$level" | awk '$1 == "PLOBJLIT" {print $NF}' | sort >"$work/lamps0.txt"
  "$QM_BIN_DIR/rifdump" --data "$work/lamp.rif" | awk '$1 == "PLOBJLIT" {print $NF}' | sort >"$work/lamps1.txt"
  old=$(grep '^.\{24\}ffe0c0ff403020ff' "$work/lamps0.txt") || fail "the demo lacks the hangar's flickering lamp"
  { grep -v "^$old\$" "$work/lamps0.txt"; echo "cccc0000${old:8:8}4c1d00000a64c8ff${old:32}"; } | sort >"$work/lamps-expected.txt"
  cmp -s "$work/lamps-expected.txt" "$work/lamps1.txt" || {
    diff "$work/lamps-expected.txt" "$work/lamps1.txt"
    fail "the saved lamps are not the edited ones"
  }
  ;;
zoom-bound)
  # The front pane zoomed out by forty long drags and the top pane by hundreds of wheel notches
  # stop at the largest zoom, ten thousand million units across: the status still reads the
  # cursor (4.75 thousand million units from the centre near the pane's edge, not 0), the grid
  # still has its lines and numbers, and zooming back in returns the front pane to its centre
  # (2000, -1500; a point in the middle of its frame reads about 100 units right of and above
  # it at the zoom it opened with, see pick-status).
  drags=$(for i in $(seq 40); do echo "drag front 0.5 0.02 0.5 0.98"; done)
  cat >"$work/s.txt" <<S
$skinwright
open $level
command 32792
$drags
wheel top 0.5 0.5 -400
move front 0.025 0.5
expect-pane 2 X=-47*
move top 0.975 0.5
expect-pane 2 X=47*
pane-box front
pane-box top
screenshot $work/far.png
wheel front 0.5 0.5 109
move front 0.5 0.5
expect-pane 2 X=21*
expect-pane 3 Y=-13*
screenshot $work/back.png
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  for pane in front top; do
    read -r left top right bottom < <(sed -n "s/^pane-box: $pane //p" "$work/log.txt")
    [[ -n "$bottom" ]] || fail "no box of the $pane pane"
    # The numbers along the pane's top and down its left side, clear of its title.
    { read -r across; read -r down; } < <(python3 "$(dirname "$0")/png_pixels.py" --dark "$work/far.png" \
      $((left + 60)) "$top" "$right" $((top + 14)) "$left" $((top + 60)) $((left + 14)) "$bottom")
    [[ $across -gt 40 && $down -gt 40 ]] || fail "the $pane pane zoomed out shows no grid numbers: $across across, $down down"
  done
  ;;
grid-font)
  # An editor font taller than the default (DejaVu Serif 14 pt, height -19, as the Fonts page
  # stores it) shows the grid's numbers in every flat pane, from the first start with it: along
  # the top of each pane and down its left side, standing whole inside. With the default font
  # the numbers keep their places, their baseline 10 pixels below the pane's top.
  fonts_hive() {
    printf 'Quillmere Registry Hive 1\n\n[Software]\n\n[Software\\Brannock Software Development]\n\n'
    printf '[Software\\Brannock Software Development\\Quillmere]\n\n'
    printf '[Software\\Brannock Software Development\\Quillmere\\UI]\n'
    printf '"GridFontName"="DejaVu Serif"\n"GridFontHeight"=dword:ffffffed\n"GridFontWidth"=dword:00000000\n'
    printf '\nEND\n'
  }
  cat >"$work/s.txt" <<S
$skinwright
open $level
pane-box front
pane-box top
pane-box left
screenshot $work/font.png
quit
S
  for font in default tall; do
    rm -rf "$work/registry" && mkdir -p "$work/registry"
    [[ $font == tall ]] && fonts_hive >"$work/registry/HKEY_CURRENT_USER.reg"
    run "$QM_PROGRAM" "$work/s.txt"
    [[ $rc == 0 ]] || fail "exit code $rc ($font font)"
    cp "$work/font.png" "$work/font-$font.png"
    for pane in front top left; do
      read -r left top right bottom < <(sed -n "s/^pane-box: $pane //p" "$work/log.txt")
      [[ -n "$bottom" ]] || fail "no box of the $pane pane"
      # Dark pixels (the numbers) along the pane's top and down its left side, clear of the
      # pane's title in its top-left corner; then the bands below and beside the rows where
      # the default font's numbers stand (baseline 10 pixels in).
      { read -r across; read -r down; read -r below; read -r beside; } < <(
        python3 "$(dirname "$0")/png_pixels.py" --dark "$work/font-$font.png" \
          $((left + 60)) "$top" "$right" $((top + 26)) "$left" $((top + 60)) $((left + 26)) "$bottom" \
          $((left + 60)) $((top + 12)) "$right" $((top + 26)) $((left + 12)) $((top + 60)) $((left + 26)) "$bottom")
      [[ $across -gt 60 && $down -gt 60 ]] ||
        fail "the $pane pane shows no grid numbers with the $font font: $across across, $down down"
      if [[ $font == default ]]; then
        # Today's places: the default font's digits end at their baseline, no lower.
        [[ $below == 0 && $beside == 0 ]] ||
          fail "the default font's numbers moved in the $pane pane: $below below the top band, $beside beside the left one"
      else
        # The tall font's numbers reach past where the default font's end.
        [[ $below -gt 20 && $beside -gt 20 ]] ||
          fail "the $pane pane's numbers are not of the tall font: $below below, $beside beside"
      fi
    done
  done
  ;;
studio-shared-copies)
  # The outpost's crates place one shape, so Crate 3 selected hands the studio six copies of each
  # of its polygons. The first crate's copy is made translucent and given u2 = 0.5, the second's
  # double-sided and v2 = 0.25; with OK every edit reaches the shape, none undoes another: saved
  # and opened again, every crate's copy shows all four.
  cp "$QM_DEMO_GAME/levels/outpost.rif" "$level"
  shown() { # shown TRANSLUCENT DOUBLESIDED U2 V2: what each crate's copy of the first polygon shows
    for crate in 0 1 2 3 4 5; do
      printf 'dialog select objects %s\ndialog expect-checked translucent %s\n' "$crate" "$1"
      printf 'dialog expect-checked doubleSided %s\ndialog expect-text u2 %s\ndialog expect-text v2 %s\n' \
        "$2" "$3" "$4"
    done
  }
  cat >"$work/s.txt" <<S
$skinwright
open $level
select-object Crate 3
dialog expect-rows objects 6
dialog select objects 0
dialog expect-checked translucent 0
dialog expect-checked doubleSided 0
dialog click translucent
dialog set-text u2 0.5
dialog select objects 1
dialog expect-checked translucent 0
dialog expect-text u2 0.585938
dialog click doubleSided
dialog set-text v2 0.25
dialog end IDOK
command 32894
expect-modified 1
file $work/edited.rif
command FileSaveas
open $work/edited.rif
select-object Crate 5
$(shown 1 1 0.5 0.25)
dialog end IDCANCEL
command 32894
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  [[ $(grep -c '^dialog-expect: ' "$work/log.txt") == 29 ]] || fail "not every value was checked"
  ;;
studio-texel-limit)
  # The crate's texture is 128 texels wide: a coordinate of 3e36 would be written as infinity.
  # Typed into the studio it is refused with the studio's own message, owned by the studio; 1e36
  # (1.28e38 texels) is taken. Scale UV by 4e36 keeps every pair it would carry there (u2 would
  # be 3.125e36), and says so under its own caption. Saved and opened again, the level opens
  # without a word about numbers and shows what was taken.
  cat >"$work/s.txt" <<S
$skinwright
open $level
select-polygons Crate 0 1
dialog set-text u 4e36
dialog end IDOK
message IDOK pairs of texture coordinates were left as they were
command 32957
dialog expect-text u2 0.78125
dialog set-text u2 3e36
dialog expect-text u2 0.78125
dialog set-text v2 1e36
dialog end IDOK
message IDOK Please enter a number.
command 32894
file $work/edited.rif
command FileSaveas
open $work/edited.rif
select-polygons Crate 0 1
dialog expect-text u2 0.78125
dialog expect-text v2 1e+36
dialog end IDCANCEL
command 32894
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  [[ $(grep -c '^message: ' "$work/log.txt") == 2 ]] || fail "not two messages: $(grep '^message: ' "$work/log.txt")"
  grep -q '^message: 3 pairs of texture coordinates were left as they were' "$work/log.txt" ||
    fail "Scale UV did not say what it left out"
  has "message: Please enter a number."
  grep -q '^message-window: owned by TexturePolygons' "$work/log.txt" ||
    fail "the message is not owned by the studio: $(grep '^message-window: ' "$work/log.txt")"
  [[ $(grep -c '^dialog-expect: ' "$work/log.txt") == 4 ]] || fail "not every value was checked"
  ;;
replace-texel-limit)
  # The outpost's Depot floor (planks, 256 texels wide) is given u1 = 1e36 in the studio, 2.56e38
  # texels. A 1024-pixel picture of the user's own in planks' place would carry it past the
  # largest float: Replace Textures refuses it, saying how many polygons would not fit, and
  # replaces nothing. Saved and opened again, the level says nothing about infinite coordinates
  # and shows the 1e36 it was given.
  cp -r "$QM_DEMO_GAME" "$work/game"
  user_texture 1024 64 "$work/game/graphics/floors/big.rim"
  game_args=(--game-folder "$work/game")
  # The pictures stand side by side unscaled: brick, concrete and tiles (128 wide each), then planks.
  cat >"$work/s.txt" <<S
$skinwright
open $work/game/levels/outpost.rif
select-polygons Depot 0
dialog set-text u1 1e36
dialog end IDOK
command 32894
dialog drag pictures 500 100 500 100
dialog end IDOK
file $work/game/graphics/floors/big.rim
message IDYES replace all instances
message IDOK The texture was not replaced: 1 polygon has texture coordinates
command 32932
texture-report Depot
file $work/edited.rif
command FileSaveas
open $work/edited.rif
texture-report Depot
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "message: Do you really want to replace all instances of this texture ?"
  lacks "infinite"
  # The same textures (a save groups the polygons by texture, so their order may change) and
  # the same coordinates, the 1e36 among them.
  reports=$(grep '^texture-report: Depot ' "$work/log.txt")
  [[ $(wc -l <<<"$reports") == 2 ]] || fail "not two reports: $reports"
  [[ $(sed 's/ u .*//' <<<"$reports" | tr ' ' '\n' | sort | uniq -c | awk '$1 != 2' | wc -l) == 0 ]] ||
    fail "the Depot's textures changed: $reports"
  [[ $(sed 's/.* u / u /' <<<"$reports" | sort -u | wc -l) == 1 ]] || fail "the coordinates changed: $reports"
  grep -q ' floors.planks.rim .*u 0\.\.1e+36 ' <<<"$reports" || fail "the Depot lost its 1e36: $reports"
  ! grep -q 'big.rim' <<<"$reports" || fail "the picture was replaced: $reports"
  ;;
replace-onto-listed)
  # The cellar: Replace Texture..., a click on walls\concrete.rim (the second picture), the
  # brick picture the level already lists chosen, Yes, Done; saved and opened again. The list
  # names brick once, and the ceiling and the alcove's walls show brick with the coordinates
  # they had, after the replacement and after the reopening alike.
  [[ -f "$QM_DEMO_GAME/levels/cellar.rif" ]] || { echo "no demo cellar: skipping"; exit 77; }
  cp "$QM_DEMO_GAME/levels/cellar.rif" "$level"
  cat >"$work/s.txt" <<S
$skinwright
open $level
texture-report Cellar
texture-report Alcove
dialog drag pictures 200 20 200 20
dialog screenshot $work/replace-dialog.png
dialog end IDOK
file $QM_DEMO_GAME/graphics/walls/brick.rim
message IDYES replace all instances
command 32932
expect-modified 1
texture-report Cellar
texture-report Alcove
screenshot $work/replaced.png
file $work/replaced.rif
command FileSaveas
expect-modified 0
open $work/replaced.rif
texture-report Cellar
texture-report Alcove
screenshot $work/reopened.png
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "message: Do you really want to replace all instances of this texture ?"
  grep '^texture-report: ' "$work/log.txt" >"$work/reports.txt"
  [[ $(wc -l <"$work/reports.txt") == 6 ]] || fail "not six texture reports"
  # A report with its texture names sorted: a save groups the polygons by texture anew.
  sorted_names() { printf '%s u %s\n' "$(tr ' ' '\n' <<<"${1%% u *}" | sort | tr '\n' ' ')" "${1#* u }"; }
  for object in Cellar Alcove; do
    mapfile -t lines < <(sed -n "s/^texture-report: $object //p" "$work/reports.txt" |
      while read -r l; do sorted_names "$l"; done)
    [[ ${lines[0]} == *'walls\concrete.rim'* ]] || fail "$object did not use concrete: ${lines[0]}"
    for line in "${lines[1]}" "${lines[2]}"; do
      [[ $line != *concrete* && $line != *' none'* && $line == *'walls\brick.rim'* ]] ||
        fail "$object is not on brick alone: $line"
    done
    [[ ${lines[1]} == "${lines[2]}" ]] || fail "$object reopened otherwise: ${lines[1]} / ${lines[2]}"
    # The same coordinates as before the replacement: both pictures are 128 x 128.
    [[ ${lines[0]#* u } == "${lines[2]#* u }" ]] || fail "$object's coordinates moved: ${lines[0]} / ${lines[2]}"
  done
  "$QM_BIN_DIR/rif" info "$work/replaced.rif" 2>/dev/null | grep -qx "textures 10" ||
    fail "the saved list does not hold ten textures"
  # 77616c...: "walls\brick.rim" in hexadecimal, as rifdump prints a payload.
  [[ $("$QM_BIN_DIR/rifdump" --data "$work/replaced.rif" | grep ' BMPNAMES ' |
    grep -o 77616c6c735c627269636b2e72696d | wc -l) == 1 ]] || fail "the saved list does not name brick once"
  ;;
texture-id-past-the-last)
  # The cellar's list as another tool may write it: its last texture numbered 65535, the largest
  # identifier a polygon can name. Add Textures brings in a picture of the user's own, the current
  # texture is made that one and given to the Cellar's first polygon; saved and opened again. The
  # new texture holds an identifier no other holds, within 16 bits, and the polygon shows it
  # before the save and after the reopening alike.
  [[ -f "$QM_DEMO_GAME/levels/cellar.rif" ]] || { echo "no demo cellar: skipping"; exit 77; }
  cp -r "$QM_DEMO_GAME" "$work/game"
  cp "$work/game/graphics/walls/concrete.rim" "$work/game/graphics/walls/mine.rim"
  # listed LEVEL: the level's texture list, a line "IDENTIFIER NAME" for each texture in list order.
  listed() {
    "$QM_BIN_DIR/rifdump" --data "$1" | grep ' BMPNAMES ' | grep -o '[0-9a-f]*$' | python3 -c '
import struct, sys
data = bytes.fromhex(sys.stdin.read().strip())
count, at = struct.unpack_from("<H", data)[0], 4
for _ in range(count):
    end = data.index(b"\0", at + 20)
    print(struct.unpack_from("<I", data, at + 4)[0], data[at + 20:end].decode("latin-1"))
    at = (end + 1 + 3) & ~3'
  }
  last_name=$(listed "$work/game/levels/cellar.rif" | tail -n 1 | cut -d' ' -f2-)
  [[ -n "$last_name" ]] || fail "the cellar lists no texture"
  # The last entry of the list renumbered in place, in the expanded level.
  "$QM_BIN_DIR/rifpack" d "$work/game/levels/cellar.rif" "$work/plain.rif" >/dev/null 2>&1 ||
    cp "$work/game/levels/cellar.rif" "$work/plain.rif"
  python3 - "$work/plain.rif" "$work/ids.rif" "$last_name" <<'P'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
entry = data.index(sys.argv[3].encode("latin-1") + b"\0", data.index(b"BMPNAMES")) - 20
assert data[entry:entry + 4] == b"\0\0\0\1", "no BMPNAMES entry for the name"
struct.pack_into("<I", data, entry + 4, 65535)
open(sys.argv[2], "wb").write(data)
P
  [[ $(listed "$work/ids.rif" | tail -n 1 | cut -d' ' -f1) == 65535 ]] || fail "the list was not renumbered"
  game_args=(--game-folder "$work/game")
  cat >"$work/s.txt" <<S
$skinwright
open $work/ids.rif
file $work/game/graphics/walls/mine.rim
command 32966
current-texture walls\\mine.rim
select-polygons Cellar 0
command 32954
texture-report Cellar
file $work/edited.rif
command FileSaveas
open $work/edited.rif
texture-report Cellar
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  reports=$(grep '^texture-report: Cellar ' "$work/log.txt")
  [[ $(wc -l <<<"$reports") == 2 ]] || fail "not two reports: $reports"
  [[ $(grep -c 'walls.mine\.rim' <<<"$reports") == 2 ]] || fail "the polygon lost its new texture: $reports"
  ids=$(listed "$work/edited.rif" | cut -d' ' -f1)
  [[ -n "$ids" ]] || fail "the saved level lists no texture"
  [[ $(sort -n <<<"$ids" | uniq -d | wc -l) == 0 ]] || fail "an identifier is held twice: $(tr '\n' ' ' <<<"$ids")"
  [[ $(awk '$1 > 65535 || $1 == 0' <<<"$ids" | wc -l) == 0 ]] || fail "an identifier past 16 bits: $(tr '\n' ' ' <<<"$ids")"
  [[ $(wc -l <<<"$ids") == $(($(listed "$work/ids.rif" | wc -l) + 1)) ]] || fail "not one texture more"
  ;;
replace-onto-larger-listed)
  # The outpost's list stores walls\brick.rim (its first texture) at 128 x 2048, and the game
  # folder has no brick picture: the level opens with that size kept. The Depot's floor (planks,
  # 256 texels high) is given v1 = 1e36 in the studio, 2.56e38 texels. Replacing planks by brick
  # would fold the floor onto the kept brick texture, 2048 texels high, past the largest float:
  # Replace Textures refuses it with a message and changes nothing. Saved and opened again, the
  # level says nothing about infinite coordinates and still shows planks and the 1e36.
  cp -r "$QM_DEMO_GAME" "$work/game"
  rm "$work/game/graphics/walls/brick.rim"
  "$QM_BIN_DIR/rifpack" d "$work/game/levels/outpost.rif" "$work/plain.rif" >/dev/null 2>&1 ||
    cp "$work/game/levels/outpost.rif" "$work/plain.rif"
  python3 - "$work/plain.rif" "$work/larger.rif" <<'P'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
entry = data.index(b"walls\\brick.rim\0", data.index(b"BMPNAMES")) - 20
assert data[entry:entry + 4] == b"\0\0\0\1", "no BMPNAMES entry for brick"
struct.pack_into("<HH", data, entry + 16, 128, 2048)
open(sys.argv[2], "wb").write(data)
P
  game_args=(--game-folder "$work/game")
  # The pictures stand side by side unscaled: brick, concrete and tiles (128 wide each), then planks.
  cat >"$work/s.txt" <<S
$skinwright
wait-idle
message IDOK Failed to open resource
open $work/larger.rif
select-polygons Depot 0
dialog set-text v1 1e36
dialog end IDOK
command 32894
texture-report Depot
dialog drag pictures 500 100 500 100
dialog end IDOK
file $work/game/graphics/walls/brick.rim
message IDYES replace all instances
message IDOK Failed to open resource
message IDOK The texture was not replaced: 1 polygon has texture coordinates
command 32932
texture-report Depot
file $work/edited.rif
command FileSaveas
message IDOK Failed to open resource
open $work/edited.rif
texture-report Depot
quit
S
  run "$QM_PROGRAM" "$work/s.txt"
  [[ $rc == 0 ]] || fail "exit code $rc"
  has "message: Do you really want to replace all instances of this texture ?"
  lacks "infinite"
  reports=$(grep '^texture-report: Depot ' "$work/log.txt")
  [[ $(wc -l <<<"$reports") == 3 ]] || fail "not three reports: $reports"
  mapfile -t lines <<<"$reports"
  grep -q ' floors.planks.rim .*v 0\.\.1e+36' <<<"${lines[0]}" || fail "the studio did not give 1e36: ${lines[0]}"
  [[ ${lines[1]} == "${lines[0]}" ]] || fail "the refused replacement changed the Depot: ${lines[1]}"
  # A save groups the polygons by texture anew: the names are compared sorted.
  sorted_names() { printf '%s u %s\n' "$(tr ' ' '\n' <<<"${1%% u *}" | sort | tr '\n' ' ')" "${1#* u }"; }
  [[ $(sorted_names "${lines[2]}") == "$(sorted_names "${lines[1]}")" ]] ||
    fail "the Depot reopened otherwise: ${lines[1]} / ${lines[2]}"
  ;;

*)
  echo "unknown case $case_name"
  exit 2
  ;;
esac
echo "PASS ($case_name)"
