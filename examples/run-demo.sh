#!/usr/bin/env bash
# Builds the demo setup with qzbuild and runs it silently under Wine, in a private prefix, then
# tells what it did and where.
#   run-demo.sh BUILD_DIR [--twin]
# By default the setup carries the shipped 32-bit engine and runs under 32-bit Wine (user-mode
# emulation, in a prefix with 32-bit support), as a user gets it; --twin builds it with the
# x86_64 twin and runs it under 64-bit Wine.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
twin=''
[[ ${2:-} == --twin ]] && twin=1
work=$build/demo
mkdir -p "$work"

. "$root/tests/wine/wine-session.sh"
if [[ -n $twin ]]; then
    echo "== Building the demo setup with the x86_64 twin engine"
    "$build/builder/qzbuild" --x64 -o "$work/DemoSetup.exe" "$root/examples/demo"
    run=$work/wine
    echo "== Starting a private 64-bit Wine prefix in $run"
    qz_wine_session "$run" "$build"
else
    echo "== Building the demo setup with the shipped engine (i686)"
    "$build/builder/qzbuild" -o "$work/DemoSetup.exe" "$root/examples/demo"
    run=$work/wine32
    echo "== Starting a private Wine prefix with 32-bit support in $run"
    qz_wine_session "$run" "$build" --wow64
fi
echo "   $work/DemoSetup.exe ($(stat -c %s "$work/DemoSetup.exe") bytes, trailer $(tail -c 13 "$work/DemoSetup.exe"))"

temp_win=$QZENV_QZ_USER_TEMP
temp_unix=$QZENV_WINEPREFIX/drive_c/${temp_win#C:\\}
temp_unix=${temp_unix//\\//}

echo "== Running: DemoSetup.exe /S /L"
"$QZ_WINE_LOADER" "$build/win-x86_64/tests/driver/qzdriver.exe" --timeout 60 -- \
    "Z:${work//\//\\}\\DemoSetup.exe" /S /L </dev/null >"$work/driver.txt" 2>"$work/wine-errors.txt" || true
report=$(<"$work/driver.txt")
code=$(sed -n 's/^EXIT\t//p' <<<"$report")
grep -q '^BOX' <<<"$report" && { echo "   message boxes:"; grep '^BOX' <<<"$report" | sed 's/^/     /'; }
echo "   exit code: ${code:-unknown}"
left=$(find "$temp_unix" -maxdepth 1 -name 'QZTMP*' 2>/dev/null | wc -l)
echo "   temporary folders left in $temp_win: $left"
echo "   setup log ($temp_win\\QZSETUPLOG.TXT):"
sed 's/\r$//; s/^/     /' "$temp_unix/QZSETUPLOG.TXT"

install_dir="$QZENV_WINEPREFIX/drive_c/Program Files (x86)/Demo Notes"
echo "   installed into C:\\Program Files (x86)\\Demo Notes:"
(cd "$install_dir" 2>/dev/null && find . -type f | sort | sed 's|^\./|     |')
echo "   install record (Uninstall.ini) but for its texts:"
sed 's/\r$//' "$install_dir/Uninstall.ini" 2>/dev/null |
    awk '/^\[/ { show = ($0 != "[Messages]" && $0 != "[Updater]") } show && NF { print "     " $0 }'
guid=$(sed -n 's/^GUID=\(.*\)\r\?$/\1/p' "$root/examples/demo/qzsetup.ini" | tr -d '\r')
echo "   Add/Remove Programs entry (32-bit view):"
"$QZ_WINE_LOADER" reg query "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$guid" \
    </dev/null >"$work/arp.txt" 2>/dev/null || true
sed 's/\r$//; /^$/d; s/^/   /' "$work/arp.txt"
echo "   its own registry key, its association and its environment variable:"
query() { "$QZ_WINE_LOADER" reg query "$@" </dev/null 2>/dev/null | sed 's/\r$//; /^$/d; s/^/   /' || true; }
query "HKCU\\Software\\Lantern Lane\\Demo Notes"
query "HKLM\\Software\\Classes\\dnotefile\\shell\\open\\command"
query "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment" /v DEMO_NOTES_HOME
echo "   links:"
find "$QZENV_WINEPREFIX/drive_c" -name 'Demo Notes*.lnk' 2>/dev/null | sed "s|^$QZENV_WINEPREFIX/drive_c|     C:|" || true
[[ $code == 0 ]]
