#!/usr/bin/env bash
# Configures and builds one CMake preset (default, asan, clang); further arguments go to
# the configure step (for example -DBUILD_TESTING=OFF to build only what ships).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset" --parallel "$(nproc)"
