#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor. Until the editor window exists it
# writes a small sample level and prints its chunk tree with rifdump.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default
sample=build/sample.rif
build/bin/rifdump --sample "$sample"
build/bin/rifdump "$sample"
