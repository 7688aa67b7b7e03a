#!/usr/bin/env bash
# Ends what wine-setup.sh RUN_DIR started, and nothing else: the Wine processes of the run's
# prefix (wineserver -k with that prefix), then its wineserver and Xvfb by their pids.
# The prefix stays for a look after a failure; the next setup replaces it.
#
# Usage: wine-teardown.sh RUN_DIR
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-common.sh"

(($# == 1)) || { echo "usage: $0 RUN_DIR" >&2; exit 2; }
env_file=$1/env
qz_read_env "$env_file" || exit 0

if [[ -n ${QZENV_WINEPREFIX:-} && -d $QZENV_WINEPREFIX ]]; then
    WINEPREFIX=$QZENV_WINEPREFIX "$QZ_WINE_SERVER" -k 2>/dev/null
fi
status=0
if [[ -n ${QZENV_QZ_WINESERVER_PID:-} ]]; then
    qz_wait_gone "$QZENV_QZ_WINESERVER_PID" 5 ||
        qz_stop "$QZENV_QZ_WINESERVER_PID" wineserver || status=1
fi
qz_stop "${QZENV_QZ_KEEPALIVE_PID:-}" "${QZENV_QZ_KEEPALIVE_NAME:-}" || status=1
qz_stop "${QZENV_QZ_XVFB_PID:-}" Xvfb || status=1
rm -f "$env_file"
exit $status
