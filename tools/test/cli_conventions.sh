#!/usr/bin/env bash
# The command-line conventions of every tool and of the editor: --help on stdout with exit 0,
# --version, usage errors on stderr with exit 2 (unknown options, missing or extra operands,
# numbers that are not whole numbers), and errors that name the file and the cause.
# Usage: cli_conventions.sh BINDIR
set -uo pipefail
# The messages checked are the English ones; Packwell and the system speak the user's language.
export LC_ALL=C.UTF-8
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# No display: --help and --version must not need one.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export ALSOFT_DRIVERS=null
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tools=(rifdump rifpack rimtool ffltool gfx-smoke hidebank-dump meshport-dump sound-probe rif level-passes
       render-panes make-demo-game fflprops Quillmere hidebank-art quillmere-desktop-files)

for tool in "${tools[@]}"; do
  [ -x "$bin/$tool" ] || { fail "$tool is not built"; continue; }
  name=$tool
  [ "$tool" = Quillmere ] && name=quillmere
  rc=0; timeout 30 "$bin/$tool" --help >out 2>err || rc=$?
  [ "$rc" -eq 0 ] || fail "$tool --help exits $rc"
  grep -q "^usage: $name" out || fail "$tool --help prints no usage on stdout"
  [ -s err ] && fail "$tool --help writes to stderr: $(head -c 200 err)"
  rc=0; timeout 30 "$bin/$tool" --version >out 2>err || rc=$?
  [ "$rc" -eq 0 ] || fail "$tool --version exits $rc"
  grep -qE "^$name \(Quillmere\) [0-9]+\.[0-9]+\.[0-9]+$" out || fail "$tool --version prints: $(cat out)"
  rc=0; timeout 30 "$bin/$tool" --no-such-option >out 2>err || rc=$?
  [ "$rc" -eq 2 ] || fail "$tool --no-such-option exits $rc"
  [ -s out ] && fail "$tool --no-such-option writes to stdout"
  grep -q "no-such-option" err || fail "$tool does not name the unknown option: $(head -c 200 err)"
  grep -q "^usage: $name" err || fail "$tool prints no usage on stderr after a usage error"
  # A cluster of unknown letters is named as given, not by a letter or a "?".
  rc=0; timeout 30 "$bin/$tool" -mdg >out 2>err || rc=$?
  [ "$rc" -eq 2 ] || fail "$tool -mdg exits $rc"
  grep -qF -- "'-mdg'" err ||
    fail "$tool does not name the unknown option -mdg: $(head -c 200 err)"
  # An option holding a line break is named on one line, the break shown as \x0a.
  rc=0; timeout 30 "$bin/$tool" $'-a\nb' >out 2>err || rc=$?
  [ "$rc" -eq 2 ] || fail "$tool with a line break in an option exits $rc"
  grep -qF -- "'-a\x0ab'" err || fail "$tool does not show the line break of -a\\nb: $(head -c 200 err)"
  grep -q "^b'" err && fail "$tool prints the line break of an unknown option raw"
  # Nothing was made in the current folder (a tool once took "--help" for its output folder).
  [ -z "$(ls -A | grep -v '^out$\|^err$')" ] || fail "$tool left files: $(ls -A)"
done

# Every program of the build's bin folder, tools, tests, benchmarks and helpers alike, answers
# --help on stdout with exit 0 and writes nothing: neither in the current folder nor in the
# user's folders (HOME and the XDG folders point into a folder of their own). The libFuzzer
# targets the sanitizer build keeps there too (listed in its fuzzers.txt) take libFuzzer's own
# options instead.
fuzzers=$(awk '{print $1}' "$bin/../fuzzers.txt" 2>/dev/null || true)
home=$(mktemp -d)
for program in "$bin"/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  case $program in *.so | *.so.*) continue ;; esac
  name=${program##*/}
  grep -qxF -- "$name" <<<"$fuzzers" && continue
  run=$(mktemp -d)
  rc=0
  (cd "$run" && HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
     XDG_CACHE_HOME=$home/cache XDG_STATE_HOME=$home/state timeout 60 "$program" --help) \
    >"$work/out" 2>"$work/err" || rc=$?
  [ "$rc" -eq 0 ] || fail "$name --help exits $rc: $(head -c 200 "$work/err")"
  [ -s "$work/out" ] || fail "$name --help prints nothing on stdout"
  [ -z "$(ls -A "$run")" ] || fail "$name --help made files in its folder: $(ls -A "$run")"
  [ -z "$(ls -A "$home")" ] || fail "$name --help wrote into the user's folders: $(cd "$home" && find . -mindepth 1 | head -5)"
  rm -rf "$run" "${home:?}"/* "${home:?}"/.[!.]* 2>/dev/null
done
rm -rf "$home"

# Usage errors: exit 2, a message on stderr, nothing on stdout. "tool|arguments|text in stderr"
usage_cases=(
  "rifdump||missing"
  "rifdump|a.rif b.rif|too many"
  "rifdump|--recompile a.rif|missing"
  "rifpack|x in out|unknown command"
  "rimtool|png a.rim abc out.png|'abc'"
  "rimtool|png a.rim 0 out.png|'0'"
  "rimtool|png a.rim 2x out.png|'2x'"
  "rimtool|create in.png out.rim 0xFFFF|'0xFFFF'"
  "rimtool|create in.png out.rim FF00GG|'FF00GG'"
  "rimtool|frobnicate|unknown command"
  "ffltool|extract a.ffl NAME|wrong number"
  "ffltool|create out.ffl|needs the files"
  "gfx-smoke|--size 12x --out p.png|'12x'"
  "gfx-smoke|--size 640x480|--out"
  "gfx-smoke|--out|needs a value"
  "hidebank-dump||missing OUTDIR"
  "hidebank-dump|a b|too many"
  "meshport-dump|--vertices abc a.3ds|'abc'"
  "meshport-dump|--vertices -1 a.3ds|'-1'"
  "sound-probe|--time abc a.wav 0 0 0|'abc'"
  "sound-probe|a.wav 0 0 1.5x|'1.5x'"
  "sound-probe|a.wav 0 0|needed"
  "sound-probe|--time 86400001 a.wav 0 0 0|out of range"
  "sound-probe|--time 9.3e18 a.wav 0 0 0|out of range"
  "sound-probe|--time 9223372036854775808 a.wav 0 0 0|out of range"
  "sound-probe|--time 1e30 a.wav 0 0 0|out of range"
  "rif|info|wrong number"
  "rif|inf a.rif|unknown command"
  "level-passes|options 1 abc 0 1|whole numbers"
  "level-passes|reference in out 1 1 0 1 far|RANGE"
  "level-passes|ambience in out 12z|'12z'"
  "render-panes|a.rif --out p.png --size 64x64 --redraws 5x|--redraws"
  "render-panes|a.rif --out p.png --size 64x64 --redraws 0|--redraws"
  "make-demo-game||missing DIR"
  "make-demo-game|-mdg|unknown option '-mdg'"
  "make-demo-game|demo --bogus=1|unknown option '--bogus=1'"
  "meshport-dump|-v 3 a.3ds|unknown option '-v'"
  "rifdump|a.rif -q|unknown option '-q'"
  "rif|info -x -yz|unknown option '-x'"
  "hidebank-art||missing operand"
  "hidebank-art|a.cpp b.cpp|too many"
  "quillmere-desktop-files||missing operand"
  "quillmere-desktop-files|a b|too many"
  "fflprops|--register --prefix relative|absolute"
  "fflprops|--prefix /tmp a.ffl|go with --register"
  "fflprops|--register a.ffl|take no file"
  "Quillmere|--script|Missing value"
  "Quillmere|---x|Unknown option '---x'."
)
for case in "${usage_cases[@]}"; do
  IFS='|' read -r tool args expected <<<"$case"
  # shellcheck disable=SC2086
  rc=0; timeout 30 "$bin/$tool" $args >out 2>err || rc=$?
  [ "$rc" -eq 2 ] || fail "$tool $args exits $rc, not 2: $(head -c 300 err)"
  [ -s out ] && fail "$tool $args writes to stdout: $(head -c 200 out)"
  grep -qF -- "$expected" err || fail "$tool $args: stderr lacks \"$expected\": $(head -c 300 err)"
done

# An empty game folder is said to be empty, not ignored.
rc=0; timeout 30 "$bin/Quillmere" --game-folder "" >out 2>err || rc=$?
[ "$rc" -eq 2 ] || fail "Quillmere --game-folder \"\" exits $rc, not 2"
grep -qF "The game folder given with --game-folder is empty." err ||
  fail "Quillmere --game-folder \"\" does not say the folder is empty: $(head -c 300 err)"

# A negative coordinate is a number, not an option.
rc=0; "$bin/sound-probe" --make-tone tone.wav >/dev/null 2>err || rc=$?
[ "$rc" -eq 0 ] || fail "sound-probe --make-tone exits $rc: $(cat err)"
rc=0; timeout 30 "$bin/sound-probe" --time 10 tone.wav -1000 0 -2.5e3 >out 2>err || rc=$?
[ "$rc" -eq 0 ] || fail "sound-probe with negative coordinates exits $rc: $(cat err)"

# Errors name the file and the cause, on stderr, exit 1.
missing=$work/no-such-file
error_cases=(
  "rifdump|$missing"
  "rifpack|c $missing out.rif"
  "rifpack|d $missing out.rif"
  "rimtool|info $missing"
  "ffltool|list $missing"
  "meshport-dump|$missing"
  "rif|info $missing"
  "level-passes|dump $missing"
)
for case in "${error_cases[@]}"; do
  IFS='|' read -r tool args <<<"$case"
  # shellcheck disable=SC2086
  rc=0; timeout 30 "$bin/$tool" $args >out 2>err || rc=$?
  [ "$rc" -eq 1 ] || fail "$tool $args exits $rc, not 1"
  grep -qF "$missing" err || fail "$tool $args: the error does not name the file: $(head -c 300 err)"
  grep -qiE "no such file|not found|does not exist|cannot open|missing" err || fail "$tool $args: the error gives no cause: $(head -c 300 err)"
done

# A tool never writes its output over one of its inputs, whatever name reaches it (the same
# name, a symbolic link, a hard link): a usage error naming both, and the input as it was.
fixtures=$(mktemp -d)
(
  cd "$fixtures" || exit 1
  printf 'member a\n' > a.txt
  printf 'member b\n' > b.txt
  "$bin/ffltool" create A.ffl a.txt b.txt
  # A 2x2 picture.
  echo 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEUlEQVR4nGP4z8DA8B+MgBgAHfAD/dPQfSYAAAAASUVORK5CYII=' |
    base64 -d > P.png
  "$bin/rimtool" create P.png X.rim
  "$bin/rif" new level.rif >/dev/null 2>&1
  "$bin/rifdump" --sample plain.rif
  ln -s A.ffl link.ffl
  ln A.ffl hard.ffl
  ln -s X.rim link.rim
) || fail "the fixtures for the output checks cannot be made"
same_cases=(
  "ffltool|extract A.ffl a.txt A.ffl|A.ffl"
  "ffltool|extract A.ffl a.txt link.ffl|A.ffl"
  "ffltool|extract link.ffl a.txt hard.ffl|A.ffl"
  "ffltool|create a.txt a.txt|a.txt"
  "ffltool|create A.ffl b.txt hard.ffl|A.ffl"
  "rimtool|png X.rim 1 X.rim|X.rim"
  "rimtool|png X.rim 1 link.rim|X.rim"
  "rimtool|create P.png P.png|P.png"
  "render-panes|level.rif --size 64x64 --out level.rif|level.rif"
)
for case in "${same_cases[@]}"; do
  IFS='|' read -r tool args watched <<<"$case"
  cp "$fixtures/$watched" "$work/before"
  # shellcheck disable=SC2086
  rc=0; (cd "$fixtures" && timeout 60 "$bin/$tool" $args) >out 2>err || rc=$?
  [ "$rc" -eq 2 ] || fail "$tool $args exits $rc, not 2: $(head -c 300 err)"
  [ -s out ] && fail "$tool $args writes to stdout: $(head -c 200 out)"
  grep -q "are the same file" err || fail "$tool $args: stderr does not say so: $(head -c 300 err)"
  cmp -s "$work/before" "$fixtures/$watched" || fail "$tool $args changed $watched"
done
[ -L "$fixtures/link.ffl" ] && [ -L "$fixtures/link.rim" ] || fail "a link given as the output was replaced"

# The tools that transform a file in place by design still do: they read it whole first.
inplace_cases=(
  "rifpack|c plain.rif plain.rif"
  "rifpack|d plain.rif plain.rif"
  "rifdump|--recompile plain.rif plain.rif"
  "rif|resave level.rif level.rif"
  "level-passes|ambience level.rif level.rif 65536"
)
cp "$fixtures/plain.rif" "$work/plain-before"
for case in "${inplace_cases[@]}"; do
  IFS='|' read -r tool args <<<"$case"
  # shellcheck disable=SC2086
  rc=0; (cd "$fixtures" && timeout 60 "$bin/$tool" $args) >out 2>err || rc=$?
  [ "$rc" -eq 0 ] || fail "$tool $args in place exits $rc: $(head -c 300 err)"
done
cmp -s "$work/plain-before" "$fixtures/plain.rif" || fail "packing and expanding in place changed the file"

# A FIFO as the output is refused at once by every tool that writes a file, never waited on;
# it names the file and stays a FIFO. "tool|arguments, @ standing for the FIFO"
mkfifo "$fixtures/out.fifo"
fifo_cases=(
  "ffltool|create @ a.txt"
  "ffltool|extract A.ffl a.txt @"
  "rimtool|png X.rim 1 @"
  "rimtool|create P.png @"
  "rifpack|c a.txt @"
  "rifpack|d plain.rif @"
  "rifdump|--sample @"
  "rifdump|--recompile plain.rif @"
  "rif|new @"
  "rif|resave level.rif @"
  "level-passes|ambience level.rif @ 65536"
  "render-panes|level.rif --size 64x64 --out @"
  "gfx-smoke|--out @"
  "sound-probe|--make-tone @"
)
for case in "${fifo_cases[@]}"; do
  IFS='|' read -r tool args <<<"$case"
  args=${args//@/out.fifo}
  # shellcheck disable=SC2086
  rc=0; (cd "$fixtures" && timeout 30 "$bin/$tool" $args) >out 2>err || rc=$?
  [ "$rc" -eq 1 ] || fail "$tool $args with a FIFO as output exits $rc, not 1: $(head -c 300 err)"
  grep -q "out.fifo" err || fail "$tool $args: the error does not name the FIFO: $(head -c 300 err)"
  [ -p "$fixtures/out.fifo" ] || { fail "$tool $args replaced the FIFO"; rm -f "$fixtures/out.fifo"; mkfifo "$fixtures/out.fifo"; }
done

# Each file a tool reads or writes is a regular file, and each it writes is written whole or not
# at all. A FIFO, a link to /dev/null or a folder standing under a name a tool reads or writes
# is refused at once, never waited on; a write the system cuts short (a file-size limit here, as
# a full disk) ends in a message, not in the signal that would kill the tool half-way. Each says
# which file and why, exits 1, reports nothing written, and leaves the folder as it was: no cut
# file and no temporary one (the run's own TMPDIR is watched too), the file that was there
# unchanged, at most the folders on the way to the named file made; only make-demo-game, which
# fills a folder, keeps the files it finished before, each the same as in the demo game the
# build wrote.
# "tool and arguments|what stands at the named file|file-size limit in 1024-byte blocks, or
# none|the file|why"; {demo} stands for that demo game, {fixtures} for the fixtures above and
# {run} for the folder the tool runs in.
demo_game=$bin/../demo-game
mkdir -p "$work/home/runtime" && chmod 700 "$work/home/runtime"
"$bin/rimtool" png "$demo_game/graphics/walls/brick.rim" 1 "$fixtures/brick.png" >/dev/null 2>&1 ||
  fail "the picture for the limits cannot be made"
whole_cases=(
  "hidebank-dump icons|fifo|none|icons/Gorvant.dds|not a regular file"
  "hidebank-dump icons|null|none|icons/Gorvant.dds|not a regular file"
  "hidebank-dump icons|old|50|icons/Vessid.dds|File too large"
  "make-demo-game demo|fifo|none|demo/zor.exe|not a regular file"
  "make-demo-game demo|fifo|none|demo/.quillmere-demo|not a regular file"
  "make-demo-game demo|none|8|demo/graphics/walls/brick.rim|File too large"
  "hidebank-art icons.cpp|none|8|icons.cpp|File too large"
  "hidebank-art icons.cpp|folder|none|icons.cpp|Is a directory"
  "hidebank-art icons.cpp|fifo|none|icons.cpp|not a regular file"
  "sound-probe --make-tone tone.wav|old|10|tone.wav|File too large"
  "sound-probe --time 10 tone.wav 0 0 1000|tone|8|tone.wav|File too large"
  "rifdump --recompile {demo}/levels/outpost.rif out.rif|none|1|out.rif|File too large"
  "rifpack d {demo}/levels/outpost.rif out.rif|none|1|out.rif|File too large"
  "rif resave {demo}/levels/outpost.rif out.rif|none|1|out.rif|File too large"
  "level-passes ambience {demo}/levels/outpost.rif out.rif 65536|none|1|out.rif|File too large"
  "rimtool png {demo}/graphics/walls/brick.rim 1 out.png|none|1|out.png|File too large"
  "rimtool create {fixtures}/brick.png out.rim|none|1|out.rim|File too large"
  "ffltool create out.ffl {fixtures}/brick.png|none|1|out.ffl|File too large"
  "ffltool extract {demo}/fastfile/walls.ffl graphics\\walls\\brick.rim out.rim|none|1|out.rim|File too large"
  "gfx-smoke --size 64x64 --out out.png|none|1|out.png|File too large"
  "render-panes {demo}/levels/outpost.rif --size 64x64 --redraws 1 --out out.png|none|1|out.png|File too large"
  "quillmere-desktop-files share|none|0|share/mime/packages/quillmere.xml|File too large"
  "fflprops --register --prefix {run}/prefix --no-refresh|none|0|prefix/|File too large"
)
reference_listing() { LC_ALL=C find . \( -type d -printf 'd %p\n' \) -o -printf '%y %s %T@ %p\n' | LC_ALL=C sort; }
for case in "${whole_cases[@]}"; do
  IFS='|' read -r command stands limit named why <<<"$case"
  command=${command//\{demo\}/$demo_game}
  command=${command//\{fixtures\}/$fixtures}
  run=$work/whole
  command=${command//\{run\}/$run}
  rm -rf "$run" && mkdir -p "$run/tmp"
  [ "$stands" = none ] || mkdir -p "$run/$(dirname "$named")"
  case $stands in
  fifo) mkfifo "$run/$named" ;;
  null) ln -s /dev/null "$run/$named" ;;
  old) printf 'old file\n' > "$run/$named" ;;
  folder) mkdir "$run/$named" ;;
  tone) "$bin/sound-probe" --make-tone "$run/$named" ;;
  esac
  before=$(cd "$run" && reference_listing)
  label="$command with $stands at $named (file-size limit $limit)"
  # The messages reach their file through a pipe, which no file-size limit cuts.
  # shellcheck disable=SC2086
  (cd "$run" && { [ "$limit" = none ] || ulimit -f "$limit"; } &&
   TMPDIR=$run/tmp HOME=$work/home XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/home/runtime \
   QT_QPA_PLATFORM=offscreen exec timeout 60 "$bin"/$command) 2>&1 >out | cat >err
  rc=${PIPESTATUS[0]}
  [ "$rc" -eq 1 ] || fail "$label exits $rc, not 1: $(head -c 300 err)"
  grep -F "$named" err | grep -qF "$why" || fail "$label does not name the file and why: $(head -c 300 err)"
  grep -q "wrote" out && fail "$label reports: $(head -c 200 out)"
  # Nothing that was there is gone or changed; what is new: the folders on the way to the named
  # file, and below demo/ the files make-demo-game finished, whole.
  after=$(cd "$run" && reference_listing)
  gone=$(LC_ALL=C comm -23 <(echo "$before") <(echo "$after"))
  [ -z "$gone" ] || fail "$label removed or changed: $gone"
  while read -r kind size mtime path; do
    [ "$kind" = d ] && path=$size
    [ "$kind" = d ] && [[ "$named/" == "${path#./}/"* ]] && continue
    [ "$kind" = f ] && [[ "$path" == ./demo/* ]] && cmp -s "$run/$path" "$demo_game/${path#./demo/}" && continue
    fail "$label left $path behind or changed it"
  done < <(LC_ALL=C comm -13 <(echo "$before") <(echo "$after"))
  [ "$stands" != old ] || grep -qx 'old file' "$run/$named" || fail "$label cut the file that was there"
done
rm -rf "$work/whole"

# Every operand reaches the tool as given, whatever its first byte: a word starting with 0x01
# names its own file, never the file the rest of it names. Reading, the tool finds no such file
# (exit 1), though the file without the byte is there; writing, it writes the file it was told
# (exit 0) and leaves "victim" alone. "tool|arguments, @ standing for 0x01|exit code"
printf 'untouched\n' > "$fixtures/victim"
x01=$'\x01'
x01_cases=(
  "rifdump|@plain.rif|1"
  "rif|info @level.rif|1"
  "rif|names @level.rif|1"
  "rimtool|info @X.rim|1"
  "ffltool|list @A.ffl|1"
  "rifpack|c @plain.rif out.rif|1"
  "level-passes|dump @level.rif|1"
  "rif|resave level.rif @victim|0"
  "rif|new @victim|0"
  "rifdump|--sample @victim|0"
  "rifdump|--recompile plain.rif @victim|0"
  "rifpack|c plain.rif @victim|0"
  "rimtool|png X.rim 1 @victim|0"
  "ffltool|create @victim a.txt|0"
  "level-passes|ambience level.rif @victim 65536|0"
)
for case in "${x01_cases[@]}"; do
  IFS='|' read -r tool args code <<<"$case"
  args=${args//@/$x01}
  shown="$tool ${args//$x01/\\x01}"
  # shellcheck disable=SC2086
  rc=0; (cd "$fixtures" && timeout 60 "$bin/$tool" $args) >out 2>err || rc=$?
  [ "$rc" -eq "$code" ] || fail "$shown exits $rc, not $code: $(head -c 300 err)"
  [ "$code" -ne 0 ] || [ -s "$fixtures/$x01""victim" ] || fail "$shown did not write the file it was told"
  grep -qx untouched "$fixtures/victim" || fail "$shown wrote over victim"
  rm -f "$fixtures/$x01""victim" "$fixtures/out.rif"
done
# A name given with 0x01 is stored with it, and found again by it (the first named item of a
# level of the demo game).
cp "$bin/../demo-game/levels/outpost.rif" "$fixtures/named.rif" || fail "the demo game's outpost is not built"
first=$(cd "$fixtures" && "$bin/rif" names named.rif 2>/dev/null | head -n 1)
kind=${first%% *} name=${first#* }
if (cd "$fixtures" && "$bin/rif" rename named.rif renamed.rif "$name" "$x01""AB" &&
    "$bin/rif" rename renamed.rif back.rif "$x01""AB" "$name") 2>err; then
  grep -qx "$kind $x01""AB" <(cd "$fixtures" && "$bin/rif" names renamed.rif 2>/dev/null) ||
    fail "rif rename did not store the name \\x01AB as given: $(cd "$fixtures" && "$bin/rif" names renamed.rif 2>/dev/null | tr '\n' ' ' | head -c 200)"
else
  fail "rif rename of $kind '$name' to a name starting with 0x01 fails: $(head -c 300 err)"
fi
rm -rf "$fixtures"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "all command-line conventions hold"
