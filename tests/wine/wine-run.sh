#!/usr/bin/env bash
# Runs a Windows program in the test run's Wine environment under qzdriver and succeeds when
# the program's full 32-bit exit code is 0 (the shell alone would only see its low 8 bits).
# The program's own output goes to stderr, the driver's report to stdout; message boxes get
# the driver's default answer.
#
# Usage: wine-run.sh [--gtest] RUN_DIR DRIVER_EXE TIMEOUT_SECONDS PROGRAM [ARGUMENT...]
#   --gtest: PROGRAM is a GoogleTest program, and it must also say that its tests passed (a
#            32-bit program that dies under emulation can leave the exit code 0 behind).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-common.sh"

gtest=''
if [[ ${1:-} == --gtest ]]; then gtest=1; shift; fi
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
report=$(mktemp) output=$(mktemp)
trap 'rm -f "$report" "$output"' EXIT
"$QZ_WINE_LOADER" "$driver" --timeout "$timeout" -- "$program" "$@" </dev/null >"$report" 2>"$output"
cat "$output" >&2
cat "$report"
code=$(sed -n 's/^EXIT\t//p' "$report")
[[ $code == 0 ]] || { echo "wine-run: exit code ${code:-unknown}" >&2; exit 1; }
if [[ -n $gtest ]] && { ! grep -q '^\[  PASSED  \]' "$output" || grep -q '^\[  FAILED  \]' "$output"; }; then
    echo "wine-run: the tests did not report success" >&2
    exit 1
fi
