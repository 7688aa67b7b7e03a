# shellcheck shell=bash
# Shared by the Wine test scripts: fixed settings and process helpers. Sourced, not run.

# The system's 64-bit Wine. A run set up for the 32-bit engine (wine-setup.sh --wow64) uses the
# copy of the 64-bit loader that wine32-setup.sh makes, which boots prefixes with 32-bit
# support; its env file names it, and qz_read_env takes it from there. Both share this server.
QZ_WINE_LOADER=/usr/lib/wine/wine64
QZ_WINE_SERVER=/usr/lib/wine/wineserver64

# Settings every Wine program of the test run gets (the env file repeats them for the tests).
# No menu builder: every saved shell link would otherwise become a menu entry of the Unix user.
qz_wine_settings() {
    export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    export WINELOADER=$QZ_WINE_LOADER WINESERVER=$QZ_WINE_SERVER
    # Wine reads its command lines and file names in the Unix locale's character set.
    export LC_ALL=C.UTF-8
}

# True while PID names a live process (this machine's init leaves zombies, state Z, behind).
qz_alive() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ ${stat:0:1} != Z ]]
}

# True when PID is alive and its command line contains WORD, so a reused pid is left alone.
qz_is_ours() {
    qz_alive "$1" && tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | grep -qF -- "$2"
}

# Waits until PID is gone, up to SECONDS (polling every 20 ms); false when it is still alive.
qz_wait_gone() {
    local pid=$1 tries=$(($2 * 50))
    while ((tries-- > 0)); do
        qz_alive "$pid" || return 0
        sleep 0.02
    done
    ! qz_alive "$pid"
}

# Ends PID (only if it still runs WORD): TERM, then KILL after a grace period.
qz_stop() {
    local pid=$1 word=$2
    [[ -n $pid ]] && qz_is_ours "$pid" "$word" || return 0
    kill -TERM "$pid" 2>/dev/null
    qz_wait_gone "$pid" 3 && return 0
    kill -KILL "$pid" 2>/dev/null
    qz_wait_gone "$pid" 3
}

# Reads KEY=VALUE lines of the env file into QZENV_<KEY> variables, and the run's loader.
qz_read_env() {
    local key value
    [[ -f $1 ]] || return 1
    while IFS='=' read -r key value; do
        [[ $key =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] && printf -v "QZENV_$key" '%s' "$value"
    done <"$1"
    [[ -z ${QZENV_WINELOADER:-} ]] || QZ_WINE_LOADER=$QZENV_WINELOADER
}
