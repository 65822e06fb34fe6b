#!/usr/bin/env bash
# Times the editor where a designer waits, over several runs of the real program, and prints
# the minimum and the median of each figure:
#   start-up: from the program's start until its window is up, the demo level opened and drawn;
#   a large level: the same with LEVEL opened instead, and the open step alone (from the step
#             until the level is opened and drawn);
#   and the peak resident memory of the process;
#   and, in the same runs, the floor under the start-up (bench/StartupFloor.cpp, the program
#             startup-floor beside the editor): a bare Qt main window shown, and the same with an
#             EGL OpenGL context, one clear and a read-back; with the editor's start-to-drawn
#             median over each floor's median.
#
# Every figure counts from the process's launch: each program is started through a shell that
# stamps the time just before it executes the program (QUILLMERE_LAUNCHED_AT), so loading its
# libraries counts too. The floors and the editor take turns, run by run, so that a change in
# the machine's load touches them alike.
#
#   editor-timings.sh [RUNS] [LEVEL]     (default 7 runs; BUILD names the build folder)
#   level_benchmark --write-level 200 big.rif && MISSING_TEXTURES=8 editor-timings.sh 5 big.rif
#
# Every run starts on fresh settings of its own with the bundled demo game as its game folder
# (--demo-game), so nothing is asked at start-up and the user's own settings are neither read
# nor changed. MISSING_TEXTURES is how many of the level's textures the demo game lacks (the
# benchmark's generated levels name textures of their own): the editor says so in one message
# for the first and one for the rest, and the runs answer them.
#
# The program runs under xvfb-run when it is installed (else on Qt's offscreen platform), with the
# null sound driver. Prefix with `taskset -c CPUS` to pin it. scripts/bench-once.sh runs it once
# with a single run, so that it keeps working; its figures mean nothing at that length.
set -euo pipefail
runs=${1:-7}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "editor-timings.sh: RUNS must be a number of at least 1" >&2; exit 2; }
level=${2:-}
build=${BUILD:-$(cd "$(dirname "$0")/../../.." && pwd)/build}
editor="$build/bin/Quillmere"
[[ -x "$editor" ]] || { echo "editor-timings.sh: no editor at $editor" >&2; exit 2; }
demo=$(ls "$build"/demo-game/levels/*.rif 2>/dev/null | head -n 1 || true)
[[ -n "$level" ]] || level=$demo
[[ -n "$level" && -s "$level" ]] || { echo "editor-timings.sh: no level to open" >&2; exit 2; }
level=$(realpath "$level")

work=$(mktemp -d "${TMPDIR:-/tmp}/qm-timings.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/registry" "$work/runtime"
chmod 700 "$work/runtime"
export QUILLMERE_REGISTRY_DIR="$work/registry" XDG_RUNTIME_DIR="$work/runtime" ALSOFT_DRIVERS=null
export QUILLMERE_SCRIPT_TIMES=1
unset QUILLMERE_SCRIPT QUILLMERE_SCRIPT_LOG
floor="$build/bin/startup-floor"
[[ -x "$floor" ]] || floor=
# The launch stamp is taken by the shell that then becomes the program.
stamp=(bash -c 'export QUILLMERE_LAUNCHED_AT=$EPOCHREALTIME; exec "$@"' launch)
launch=("${stamp[@]}")
if command -v xvfb-run >/dev/null; then
  unset QT_QPA_PLATFORM
  launch=(xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "${stamp[@]}")
else
  export QT_QPA_PLATFORM=offscreen
fi

# The open step draws the level; once the events it left are handled the picture is on screen
# ("drawn"). A grab of the window then draws the panes once more, as any later paint would
# ("redrawn"). Textures the game folder lacks are said in one message for the first and one
# for all the others.
missing=${MISSING_TEXTURES:-0}
[[ $missing =~ ^[0-9]+$ ]] || { echo "editor-timings.sh: MISSING_TEXTURES must be a number" >&2; exit 2; }
{
  echo "log opening"
  ((missing < 1)) || echo "message IDOK Failed to open resource"
  ((missing < 2)) || echo "message IDOK could not be opened either"
  echo "open $level"
} >"$work/s.txt"
cat >>"$work/s.txt" <<S
wait-idle
report
count-pixels 000000
report
quit
S

declare -A values
for ((i = 0; i < runs; ++i)); do
  rm -rf "$work/registry" && mkdir -p "$work/registry"
  if [[ -n $floor ]]; then
    "${launch[@]}" "$floor" >"$work/floor.txt" 2>&1 ||
      { echo "editor-timings.sh: the window floor failed in run $i" >&2; cat "$work/floor.txt" >&2; exit 1; }
    values[floor-window]+="$(sed -n 's/^window-ms: //p' "$work/floor.txt") "
    "${launch[@]}" "$floor" --gl >"$work/floor.txt" 2>&1 ||
      { echo "editor-timings.sh: the OpenGL floor failed in run $i" >&2; cat "$work/floor.txt" >&2; exit 1; }
    values[floor-gl]+="$(sed -n 's/^drawn-ms: //p' "$work/floor.txt") "
  fi
  "${launch[@]}" "$editor" --demo-game --script "$work/s.txt" --script-log "$work/log.txt" >"$work/out.txt" 2>&1 ||
    { echo "editor-timings.sh: run $i failed" >&2; cat "$work/out.txt" "$work/log.txt" >&2; exit 1; }
  for key in started-ms opened-ms elapsed-ms vmhwm-kb; do
    v=$(sed -n "s/^\[[0-9]*\] $key: //p" "$work/log.txt" | head -n 1)
    values[$key]+="$v "
  done
  # The open step's own start, from the time stamp of its line.
  at=$(sed -n 's/^\[\([0-9]*\)\] step: open .*/\1/p' "$work/log.txt" | head -n 1)
  opened=$(sed -n 's/^\[[0-9]*\] opened-ms: //p' "$work/log.txt" | tail -n 1)
  drawn=$(sed -n 's/^\[[0-9]*\] elapsed-ms: //p' "$work/log.txt" | head -n 1)
  redrawn=$(sed -n 's/^\[[0-9]*\] elapsed-ms: //p' "$work/log.txt" | tail -n 1)
  values[open-opened]+="$((opened - at)) "
  values[open-drawn]+="$((drawn - at)) "
  values[redraw]+="$((redrawn - drawn)) "

done

median() { # median VALUES
  sort -n <<<"$(tr ' ' '\n' <<<"$1" | sed '/^$/d')" |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
summary() { # summary NAME VALUES
  sort -n <<<"$(tr ' ' '\n' <<<"$2" | sed '/^$/d')" |
    awk -v name="$1" '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                        printf "%-22s min %8d  median %8d   (%d runs)\n", name, v[1], m, NR }'
}
echo "level: $level ($(stat -c %s "$level") bytes)"
summary "start to window, ms" "${values[started-ms]}"
summary "start to opened, ms" "${values[opened-ms]}"
summary "start to drawn, ms" "${values[elapsed-ms]}"
summary "open to opened, ms" "${values[open-opened]}"
summary "open to drawn, ms" "${values[open-drawn]}"
summary "a redraw, ms" "${values[redraw]}"
summary "peak resident, KiB" "${values[vmhwm-kb]}"
if [[ -n $floor ]]; then
  summary "floor: window, ms" "${values[floor-window]}"
  summary "floor: + OpenGL, ms" "${values[floor-gl]}"
  drawn=$(median "${values[elapsed-ms]}")
  for key in floor-window floor-gl; do
    awk -v d="$drawn" -v f="$(median "${values[$key]}")" -v k="$key" 'BEGIN {
      printf "start to drawn / %s: %.2fx\n", (k == "floor-gl" ? "floor with OpenGL" : "window floor"), d / f }'
  done
else
  echo "floor: not built (startup-floor is built with the tests)"
fi
