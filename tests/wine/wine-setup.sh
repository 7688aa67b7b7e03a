#!/usr/bin/env bash
# Starts the Wine environment of one test run and describes it in RUN_DIR/env (KEY=VALUE lines:
# the Wine variables every program needs, the pids started here, QZ_USER_TEMP, QZ_READY=1):
#   - a private 64-bit prefix RUN_DIR/prefix, fresh for every run;
#   - a private Xvfb display, chosen by Xvfb itself (-displayfd), so runs never collide;
#   - one persistent wineserver for the run, so each program starts quickly;
#   - optionally KEEPALIVE_EXE (qzidle.exe), an idle Windows program that keeps Wine's desktop
#     and service processes up for the whole run.
# wine-teardown.sh RUN_DIR ends exactly these processes again. One run per RUN_DIR at a time.
#
# Usage: wine-setup.sh [--wow64] RUN_DIR [KEEPALIVE_EXE]
#   --wow64: a prefix with 32-bit support, for the 32-bit engine (Wine from wine32-setup.sh,
#            fetched on first use)
#
# Booting a prefix takes about ten seconds, so the first run boots a template prefix
# (RUN_DIR/template, rebuilt when Wine or its settings here change) and every run copies it.
# The copy shares the template's program libraries and code-page tables in system32 through
# hard links (nothing writes to those); everything else, the registry included, is the run's.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/wine-common.sh"

wow64=''
if [[ ${1:-} == --wow64 ]]; then wow64=1; shift; fi
(($# >= 1)) || { echo "usage: $0 [--wow64] RUN_DIR [KEEPALIVE_EXE]" >&2; exit 2; }
mkdir -p "$1"
run=$(cd "$1" && pwd)
keepalive=${2:-}
env_file=$run/env
template=$run/template
prefix=$run/prefix

fail() { echo "wine-setup: $*" >&2; "$here/wine-teardown.sh" "$run"; exit 1; }

# A run that ended without its teardown (an interrupted ctest) leaves its processes behind.
[[ -f $env_file ]] && "$here/wine-teardown.sh" "$run"
if [[ -n $wow64 ]]; then
    loaders=$(bash "$here/wine32-setup.sh" | tail -n 1) || { echo "wine-setup: no 32-bit Wine" >&2; exit 1; }
    QZ_WINE_LOADER=$loaders/wine64
fi
qz_wine_settings

# Rebuilt when Wine or the template's settings below change, or when a test wrote into a file
# that its prefix shared with the template.
stamp="$QZ_WINE_LOADER $("$QZ_WINE_LOADER" --version) $(stat -c %Y /usr/share/wine/wine.inf) settings-5"
template_ok() {
    [[ -f $template/qz-stamp && $(<"$template/qz-stamp") == "$stamp" ]] &&
        [[ -z $(find "$template/drive_c/windows/system32" "$template/drive_c/windows/syswow64" \
            -newer "$template/qz-stamp" -type f -print -quit 2>/dev/null) ]]
}
if ! template_ok; then
    echo "wine-setup: booting the template prefix"
    rm -rf "$template"
    WINEPREFIX=$template "$QZ_WINE_LOADER" wineboot -i </dev/null >"$run/wineboot.log" 2>&1 ||
        { echo "wine-setup: wineboot failed, see $run/wineboot.log" >&2; exit 1; }
    template_setting() {
        WINEPREFIX=$template "$QZ_WINE_LOADER" reg add "$@" /f </dev/null \
            >>"$run/wineboot.log" 2>&1 ||
            { echo "wine-setup: reg add $1 failed, see $run/wineboot.log" >&2; exit 1; }
    }
    # Without a window manager on the display, Wine waits up to two seconds for one each
    # time a managed window closes; unmanaged windows close at once.
    template_setting 'HKCU\Software\Wine\X11 Driver' /v Managed /d N
    # A crash prints its backtrace to stderr and ends the program, with no dialog to wait on.
    template_setting 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
    # Wine links the user's Desktop, Documents and other shell folders to the Unix home: the
    # links and files that setups make there must stay inside the prefix.
    for link in "$template"/drive_c/users/*/*; do
        [[ -L $link ]] && rm "$link" && mkdir "$link"
    done
    # The first boot can leave a second services.exe behind that keeps starting drivers.
    WINEPREFIX=$template "$QZ_WINE_SERVER" -k 2>/dev/null || true
    WINEPREFIX=$template "$QZ_WINE_SERVER" -w 2>/dev/null || true
    printf '%s\n' "$stamp" >"$template/qz-stamp"
fi

xvfb_pid='' server_pid='' keepalive_pid='' display='' user_temp=''
write_env() {
    {
        echo "WINEPREFIX=$prefix"
        echo "WINEARCH=$WINEARCH"
        echo "WINEDEBUG=$WINEDEBUG"
        echo "WINEDLLOVERRIDES=$WINEDLLOVERRIDES"
        echo "WINELOADER=$WINELOADER"
        echo "WINESERVER=$WINESERVER"
        echo "LC_ALL=$LC_ALL"
        echo "DISPLAY=$display"
        echo "QZ_XVFB_PID=$xvfb_pid"
        echo "QZ_WINESERVER_PID=$server_pid"
        echo "QZ_KEEPALIVE_PID=$keepalive_pid"
        echo "QZ_KEEPALIVE_NAME=${keepalive##*/}"
        echo "QZ_USER_TEMP=$user_temp"
        [[ ${1:-} == ready ]] && echo "QZ_READY=1"
    } >"$env_file.tmp"
    mv -f "$env_file.tmp" "$env_file"
}

# Xvfb starts while the prefix is copied. setsid: the servers leave the test's process
# group, so ctest does not wait for them.
rm -f "$run/display"
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
    3>"$run/display" </dev/null >"$run/xvfb.log" 2>&1 &
xvfb_pid=$!
write_env
trap 'echo "wine-setup: failed" >&2; "$here/wine-teardown.sh" "$run"' ERR

# The previous run's prefix, and anything still running in it.
if [[ -d $prefix ]]; then
    WINEPREFIX=$prefix "$QZ_WINE_SERVER" -k 2>/dev/null || true
    rm -rf "$prefix"
fi
mkdir -p "$prefix"
# Copies of everything but the program files in system32 (and syswow64), which are linked.
# "wineserver" names the template's server folder; the run's server makes its own.
shared=(-path './drive_c/windows/system32/*' -o -path './drive_c/windows/syswow64/*')
programs=(-iname '*.dll' -o -iname '*.exe' -o -iname '*.com' -o -iname '*.drv' -o -iname '*.sys'
    -o -iname '*.ocx' -o -iname '*.tlb' -o -iname '*.acm' -o -iname '*.cpl' -o -iname '*.ax'
    -o -iname '*.nls')
linked=(\( "${shared[@]}" \) -type f \( "${programs[@]}" \))
(cd "$template" && find . ! -path ./wineserver ! \( "${linked[@]}" \) -print0) |
    tar -C "$template" --null --no-recursion -T - -cf - | tar -C "$prefix" -xf -
for dir in system32 syswow64; do
    [[ -d $template/drive_c/windows/$dir ]] &&
        cp -aln "$template/drive_c/windows/$dir" "$prefix/drive_c/windows/"
done

for ((i = 0; i < 1000; i++)); do
    IFS= read -r number <"$run/display" 2>/dev/null && break
    qz_alive "$xvfb_pid" || fail "Xvfb did not start, see $run/xvfb.log"
    sleep 0.01
done
[[ -n ${number:-} ]] || fail "Xvfb reported no display"
display=:$number
write_env

WINEPREFIX=$prefix setsid "$QZ_WINE_SERVER" -f -p </dev/null >"$run/wineserver.log" 2>&1 &
server_pid=$!
write_env
# The server works in its own folder (where depends on the Wine build) and opens "socket" there.
socket=/proc/$server_pid/cwd/socket
for ((i = 0; i < 1000; i++)); do
    [[ -S $socket ]] && break
    qz_alive "$server_pid" || fail "wineserver did not start, see $run/wineserver.log"
    sleep 0.01
done
[[ -S $socket ]] || fail "wineserver did not open its socket"

if [[ -n $keepalive ]]; then
    [[ -f $keepalive ]] || fail "no $keepalive"
    WINEPREFIX=$prefix DISPLAY=$display setsid "$QZ_WINE_LOADER" "$keepalive" \
        </dev/null >"$run/keepalive.log" 2>&1 &
    keepalive_pid=$!
    write_env
    # The desktop and the services are up, their output going to the log, not to a test's.
    for ((i = 0; i < 3000; i++)); do
        grep -q ready "$run/keepalive.log" 2>/dev/null && break
        qz_alive "$keepalive_pid" || fail "$keepalive ended, see $run/keepalive.log"
        sleep 0.01
    done
    grep -q ready "$run/keepalive.log" || fail "$keepalive did not get ready"
fi

# The user's temporary folder, asked once here rather than by every test that needs it.
# (Through a file: a pipe could be held open by a process Wine starts along the way.)
WINEPREFIX=$prefix DISPLAY=$display "$QZ_WINE_LOADER" cmd.exe /c echo %TEMP% \
    </dev/null >"$run/temp.txt" 2>"$run/cmd.log" || fail "cmd.exe failed, see $run/cmd.log"
user_temp=$(tr -d '\r\n' <"$run/temp.txt")
write_env ready
echo "wine-setup: prefix $prefix, display $display"
