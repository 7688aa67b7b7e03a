# Sourced by scripts that run Windows programs outside ctest (benchmarks, the demo):
#   qz_wine_session RUN_DIR BUILD_DIR [--wow64]
# starts a private Wine environment in RUN_DIR (see wine-setup.sh; --wow64 for one with 32-bit
# support, where the i686 engine runs), ends it when the script
# exits, and exports its settings to this shell; also defines to_win PATH -> "Z:\...".
qz_wine_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$qz_wine_here/wine-common.sh"

qz_wine_session() {
    local run=$1 build=$2 options=()
    [[ ${3:-} == --wow64 ]] && options=(--wow64)
    bash "$qz_wine_here/wine-setup.sh" "${options[@]}" "$run" "$build/win-x86_64/tests/driver/qzidle.exe" >/dev/null
    # shellcheck disable=SC2064  # the folder is fixed now
    trap "bash '$qz_wine_here/wine-teardown.sh' '$run' >/dev/null" EXIT
    qz_read_env "$run/env"
    export WINEPREFIX=$QZENV_WINEPREFIX DISPLAY=$QZENV_DISPLAY
    qz_wine_settings
}

to_win() { echo "Z:${1//\//\\}"; }
