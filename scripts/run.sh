#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor on a level of the bundled demo game
# folder (build/demo-game, the game folder of this run only: a folder the user chose stays
# recorded for the editor's later starts, and a recorded one that is gone does not matter here,
# since this run does not use it). Without a
# display it runs the editor under a virtual one, saves a picture of its window to
# build/quillmere-screenshot.png and ends. If the editor cannot be built, it writes a small
# sample level and prints its chunk tree instead, so the run still shows the libraries work.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Only what ships: the tests and benchmarks are left to scripts/test.sh.
if ! scripts/build.sh default -DBUILD_TESTING=OFF; then
  echo "run.sh: the full build failed; building the editor alone" >&2
  cmake --build --preset default --target Quillmere || true
fi

editor=build/bin/Quillmere
if [[ ! -x "$editor" ]]; then
  echo "run.sh: the editor is not built; showing a sample level's chunk tree instead" >&2
  sample=build/sample.rif
  build/bin/rifdump --sample "$sample"
  build/bin/rifdump "$sample"
  exit 0
fi

# The demo's large level, at the game's scale; any other demo level when it is missing.
level=build/demo-game/levels/outpost.rif
[[ -f "$level" ]] || level=$(ls build/demo-game/levels/*.rif 2>/dev/null | head -n 1 || true)
script=$(mktemp "${TMPDIR:-/tmp}/quillmere-run.XXXXXX")
trap 'rm -f "$script"' EXIT
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  # The person at the screen answers every question; the script only opens the level.
  { echo "prompts interactive"; [[ -n "$level" ]] && echo "open $(realpath "$level")"; } >"$script"
  "$editor" --demo-game --script "$script"
else
  shot="$(pwd)/build/quillmere-screenshot.png"
  {
    [[ -n "$level" ]] && echo "open $(realpath "$level")"
    echo "screenshot $shot"
    echo "quit"
  } >"$script"
  ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$editor" --demo-game --script "$script"
  echo "run.sh: no display; the editor's window is in $shot"
fi
