#!/usr/bin/env bash
# Cost of variable expansion per call, measured inside one Windows process under Wine.
#   expand_bench.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
run=$build/bench-expand/wine

. "$here/../tests/wine/wine-session.sh"
qz_wine_session "$run" "$build"

"$QZ_WINE_LOADER" "Z:${build//\//\\}\\win-x86_64\\expand_bench.exe" | tr -d '\r'
