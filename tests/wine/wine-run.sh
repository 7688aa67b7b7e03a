#!/usr/bin/env bash
# Runs a Windows program in the test run's Wine environment under qzdriver and succeeds when
# the program's full 32-bit exit code is 0 (the shell alone would only see its low 8 bits).
# The program's own output goes to stderr, the driver's report to stdout; message boxes get
# the driver's default answer.
#
# Usage: wine-run.sh RUN_DIR DRIVER_EXE TIMEOUT_SECONDS PROGRAM [ARGUMENT...]
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-common.sh"

if (($# < 4)); then
    echo "usage: $0 RUN_DIR DRIVER_EXE TIMEOUT_SECONDS PROGRAM [ARGUMENT...]" >&2
    exit 2
fi
run=$1 driver=$2 timeout=$3 program=$4
shift 4

if ! qz_read_env "$run/env" || [[ ${QZENV_QZ_READY:-} != 1 ]]; then
    echo "wine-run: no Wine environment in $run (run wine-setup.sh first)" >&2
    exit 2
fi
export WINEPREFIX=$QZENV_WINEPREFIX DISPLAY=$QZENV_DISPLAY
qz_wine_settings

[[ $program == /* ]] && program="Z:${program//\//\\}"
# Through a file, not a pipe: a Wine process the program leaves behind may keep a pipe open.
report=$(mktemp)
trap 'rm -f "$report"' EXIT
"$QZ_WINE_LOADER" "$driver" --timeout "$timeout" -- "$program" "$@" </dev/null >"$report"
cat "$report"
code=$(sed -n 's/^EXIT\t//p' "$report")
[[ $code == 0 ]] || { echo "wine-run: exit code ${code:-unknown}" >&2; exit 1; }
