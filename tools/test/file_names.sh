#!/usr/bin/env bash
# A file name is the bytes it is, in every tool: a name holding bytes 0x80-0xFF that are no
# UTF-8, or starting with ':', names that file and no other. Text made of such a name is lossy
# ("shot\xe9.png" reads as "shot\xef\xbf\xbd.png", the replacement character), and ':' starts a
# built-in resource's name to Qt; so beside every name lies the file its text would name, holding
# something else, and it must stay as it was.
# Then: a write that fails ends with the message and an error status, never a crash.
# Usage: file_names.sh BINDIR
set -uo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null LANG=C.UTF-8
unset LC_ALL
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
shown() { printf '%q' "$1"; }

# The user's folders are the test's own: nothing a tool writes there counts as its output.
home=$work/home
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
mkdir -p "$home"
fixtures=$work/fixtures
mkdir "$fixtures"
(
  cd "$fixtures" || exit 1
  printf 'member a\n' > a.txt
  "$bin/ffltool" create A.ffl a.txt
  # A 2x2 picture.
  echo 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEUlEQVR4nGP4z8DA8B+MgBgAHfAD/dPQfSYAAAAASUVORK5CYII=' |
    base64 -d > P.png
  "$bin/rimtool" create P.png X.rim
  "$bin/rif" new level.rif
  "$bin/rifdump" --sample plain.rif
  "$bin/sound-probe" --make-tone tone.wav
  # The smallest 3D Studio file: its main chunk, empty.
  printf 'MM\x06\x00\x00\x00' > empty.3ds
) >/dev/null 2>&1 || fail "the fixtures cannot be made"
for f in a.txt A.ffl P.png X.rim level.rif plain.rif tone.wav empty.3ds; do
  [ -s "$fixtures/$f" ] || fail "the fixture $f was not made"
done

# The names under test, and the name their text would give (each byte that is no UTF-8 becomes
# U+FFFD, bytes EF BF BD). "name|decoy"; a name starting with ':' has no decoy of its own.
fffd=$'\xef\xbf\xbd'
names=(
  $'shot\xe9|shot'"$fffd"
  $'shot\xff\xfe|shot'"$fffd$fffd"
  $'\xc3(|'"$fffd("
  ':shot|'
)

# "tool|arguments, @ standing for the name under test (/@ for it in full)|extension|mode"
#   read:  @ holds a copy of the fixture named in the last column; its decoy holds bytes that
#          are no such file, so reading the decoy fails. The run succeeds.
#   write: the run succeeds, @ is written, the decoy keeps its bytes, nothing else appears.
#   folder: as write, for a folder the tool makes and fills.
cases=(
  "rifdump|@|.rif|read plain.rif"
  "rifdump|--recompile @ out.rif|.rif|read plain.rif"
  "rifpack|c @ out.rif|.rif|read plain.rif"
  "rimtool|info @|.rim|read X.rim"
  "rimtool|png @ 1 out.png|.rim|read X.rim"
  "rimtool|create @ out.rim|.png|read P.png"
  "ffltool|list @|.ffl|read A.ffl"
  "ffltool|extract @ a.txt out.txt|.ffl|read A.ffl"
  "ffltool|create out.ffl @|.txt|read a.txt"
  "meshport-dump|@|.3ds|read empty.3ds"
  "sound-probe|--time 10 @ 0 0 0|.wav|read tone.wav"
  "rif|info @|.rif|read level.rif"
  "level-passes|dump @|.rif|read level.rif"
  "render-panes|@ --size 64x64 --redraws 1 --out out.png|.rif|read level.rif"
  "rifdump|--sample @|.rif|write"
  "rifdump|--recompile plain.rif @|.rif|write"
  "rifpack|c plain.rif @|.rif|write"
  "rimtool|png X.rim 1 @|.png|write"
  "rimtool|create P.png @|.rim|write"
  "ffltool|create @ a.txt|.ffl|write"
  "ffltool|extract A.ffl a.txt @|.txt|write"
  "sound-probe|--make-tone @|.wav|write"
  "rif|new @|.rif|write"
  "rif|resave level.rif @|.rif|write"
  "level-passes|ambience level.rif @ 65536|.rif|write"
  "gfx-smoke|--size 64x64 --out @|.png|write"
  "render-panes|level.rif --size 64x64 --redraws 1 --out @|.png|write"
  "hidebank-dump|@||folder"
  "make-demo-game|@||folder"
  "fflprops|--register --prefix /@ --no-refresh||folder"
)
run=$work/run
for case in "${cases[@]}"; do
  IFS='|' read -r tool args extension mode <<<"$case"
  for pair in "${names[@]}"; do
    name=${pair%%|*}$extension
    decoy=${pair#*|}
    [ -n "$decoy" ] && decoy=$decoy$extension
    label="$tool ${args//@/$(shown "$name")}"
    rm -rf "$home" && mkdir -p "$home"
    rm -rf "$run" && cp -a "$fixtures" "$run"
    if [ "${mode%% *}" = read ]; then
      cp "$run/${mode#read }" "$run/$name"
    fi
    if [ -n "$decoy" ]; then
      if [ "$mode" = folder ]; then mkdir "$run/$decoy" && printf 'decoy\n' > "$run/$decoy/decoy"
      else printf 'decoy: no file of any kind a tool reads\n' > "$run/$decoy"; fi
    fi
    before=$(cd "$run" && LC_ALL=C find . | LC_ALL=C sort)
    words=()
    read -r -a words <<<"$args"
    for i in "${!words[@]}"; do
      [ "${words[$i]}" = @ ] && words[$i]=$name
      [ "${words[$i]}" = /@ ] && words[$i]=$run/$name
    done
    start=$SECONDS
    rc=0; (cd "$run" && timeout 120 "$bin/$tool" "${words[@]}") >"$work/out" 2>"$work/err" || rc=$?
    [ -n "${QM_TIMES:-}" ] && echo "$((SECONDS - start))s $label"
    [ "$rc" -eq 0 ] || { fail "$label exits $rc: $(head -c 300 "$work/err" | cat -v)"; continue; }
    if [ -n "$decoy" ]; then
      if [ "$mode" = folder ]; then
        [ "$(ls -A "$run/$decoy")" = decoy ] || fail "$label wrote into $(shown "$decoy")"
      else
        grep -qx 'decoy: no file of any kind a tool reads' "$run/$decoy" || fail "$label wrote over $(shown "$decoy")"
      fi
    fi
    case $mode in
    write) [ -f "$run/$name" ] && [ -s "$run/$name" ] || fail "$label did not write $(shown "$name")" ;;
    folder) [ -d "$run/$name" ] && [ -n "$(ls -A "$run/$name")" ] || fail "$label did not fill $(shown "$name")" ;;
    esac
    # Nothing but the file named (or, reading, the tool's own output) appears.
    after=$(cd "$run" && LC_ALL=C find . -path "./$name/*" -prune -o -print | LC_ALL=C sort)
    new=$(LC_ALL=C comm -13 <(echo "$before") <(echo "$after") | LC_ALL=C grep -vxF -e "./$name" -e ./out.rif -e ./out.png \
          -e ./out.rim -e ./out.txt -e ./out.ffl)
    [ -z "$new" ] || fail "$label made other files: $(shown "$new")"
  done
done

# A write that fails is a message naming the file and an error status, never a crash: a folder
# that does not exist, or a name that is a folder.
(cd "$fixtures" && mkdir adir && printf 'x' > afile) || fail "cannot make the folders"
failed_writes=(
  "render-panes|level.rif --size 64x64 --redraws 1 --out nodir/x.png|nodir/x.png"
  "render-panes|level.rif --size 64x64 --redraws 1 --game --out nodir/x.png|nodir/x.png"
  "render-panes|level.rif --size 64x64 --redraws 1 --out afile/x.png|afile/x.png"
  "gfx-smoke|--size 64x64 --out nodir/x.png|nodir/x.png"
  "rimtool|png X.rim 1 nodir/x.png|nodir/x.png"
  "rimtool|create P.png nodir/x.rim|nodir/x.rim"
  "hidebank-dump|afile|afile"
)
for case in "${failed_writes[@]}"; do
  IFS='|' read -r tool args named <<<"$case"
  # shellcheck disable=SC2086
  rc=0; (cd "$fixtures" && timeout 120 "$bin/$tool" $args) >"$work/out" 2>"$work/err" || rc=$?
  [ "$rc" -eq 1 ] || fail "$tool $args exits $rc, not 1: $(head -c 300 "$work/err" | cat -v)"
  grep -qF "$named" "$work/err" || fail "$tool $args: the error does not name $named: $(head -c 300 "$work/err" | cat -v)"
  grep -qiE "no such file|not a directory|cannot write" "$work/err" ||
    fail "$tool $args: the error gives no cause: $(head -c 300 "$work/err" | cat -v)"
done

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "every tool reads and writes the file it is named"
