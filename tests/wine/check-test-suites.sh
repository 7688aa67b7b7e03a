#!/usr/bin/env bash
# Compares the test suites that a GoogleTest program for Windows lists (--gtest_list_tests,
# run in the test run's Wine environment) with the suites that have a ctest entry of their own,
# and fails, naming them, when a listed suite has no entry or an entry's suite is not listed.
#
# Usage: check-test-suites.sh RUN_DIR PROGRAM [SUITE...]
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-common.sh"

if (($# < 2)); then
    echo "usage: $0 RUN_DIR PROGRAM [SUITE...]" >&2
    exit 2
fi
run=$1 program=$2
shift 2

if ! qz_read_env "$run/env" || [[ ${QZENV_QZ_READY:-} != 1 ]]; then
    echo "check-test-suites: no Wine environment in $run (run wine-setup.sh first)" >&2
    exit 2
fi
export WINEPREFIX=$QZENV_WINEPREFIX DISPLAY=$QZENV_DISPLAY
qz_wine_settings

# Through a file, not a pipe: a Wine process the program leaves behind may keep a pipe open.
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
"$QZ_WINE_LOADER" "$program" --gtest_list_tests </dev/null >"$listing" 2>&1 ||
    { cat "$listing" >&2; echo "check-test-suites: $program --gtest_list_tests failed" >&2; exit 1; }
# A suite line is "Suite." (a parameterised or typed one "Prefix/Suite." or "Suite/0.", with a
# comment after it); its tests follow, indented.
mapfile -t listed < <(tr -d '\r' <"$listing" | sed -n 's/^\([^ ][^ ]*\)\.\( .*\)\{0,1\}$/\1/p' | sort -u)
mapfile -t entries < <(printf '%s\n' "$@" | sort -u)
((${#listed[@]} > 0)) || { cat "$listing" >&2; echo "check-test-suites: no suite listed" >&2; exit 1; }

status=0
while IFS= read -r suite; do
    [[ -n $suite ]] || continue
    echo "check-test-suites: suite $suite has no ctest entry (only the suites of TEST and TEST_F get one, when the build is configured)" >&2
    status=1
done < <(comm -23 <(printf '%s\n' "${listed[@]}") <(printf '%s\n' "${entries[@]}"))
while IFS= read -r suite; do
    [[ -n $suite ]] || continue
    echo "check-test-suites: the entry of suite $suite runs nothing: $program has no such suite" >&2
    status=1
done < <(comm -13 <(printf '%s\n' "${listed[@]}") <(printf '%s\n' "${entries[@]}"))
((status == 0)) && echo "check-test-suites: ${#listed[@]} suites, each with its entry"
exit $status
