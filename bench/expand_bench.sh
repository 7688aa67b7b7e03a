#!/usr/bin/env bash
# Cost of variable expansion per call, measured inside one Windows process under Wine.
#   expand_bench.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
run=$build/bench-expand/wine

bash "$here/../tests/wine/wine-setup.sh" "$run" "$build/win-x86_64/tests/driver/qzidle.exe" >/dev/null
trap 'bash "$here/../tests/wine/wine-teardown.sh" "$run" >/dev/null' EXIT
. "$here/../tests/wine/wine-common.sh"
qz_read_env "$run/env"
export WINEPREFIX=$QZENV_WINEPREFIX DISPLAY=$QZENV_DISPLAY
qz_wine_settings

"$QZ_WINE_LOADER" "Z:${build//\//\\}\\win-x86_64\\expand_bench.exe" | tr -d '\r'
