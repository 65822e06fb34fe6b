#!/usr/bin/env bash
# Configures and builds one CMake preset (default, asan, clang); further arguments go to
# the configure step (for example -DBUILD_TESTING=OFF to build only what ships).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
flags=()
# CI builds every tree once and debugs nothing in it: line tables (-g1) are all its backtraces
# and sanitizer reports need, and leave out most of the optimised build's compile time spent on
# full debug information. The sanitizer preset already builds so.
if [ "${CI:-}" = true ] && [ "$preset" = default ]; then
  flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
fi
cmake --preset "$preset" "${flags[@]}" "$@" >/dev/null
cmake --build --preset "$preset" --parallel "$(nproc)"
