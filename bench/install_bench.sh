#!/usr/bin/env bash
# Silent installation under Wine: a qzbuild setup (x86_64 engine) next to an NSIS installer of
# the same files (makensis, amd64-unicode, zlib, not solid) and next to a plain program that only
# writes the same bytes, and the same setup with the shipped i686 engine, which runs through
# user-mode emulation here (a figure for the record: emulation costs), on two data sets built
# from a fixed seed:
#   large  20 files of 10 MiB, half random, half text
#   many   3000 files of 1 to 16 KiB in nested folders
# Runs the three interleaved under one Wine environment and prints the mean seconds, the ratios
# to NSIS and the peak memory (maximum resident set of the Wine process).
#   install_bench.sh BUILD_DIR [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
rounds=${2:-5}
seed=20240611
work=$build/bench-install
run=$work/wine
data=$work/data-$seed
mkdir -p "$work"

# ---- data sets, projects and installers (kept between runs; same seed, same bytes) ----------
if [[ ! -f $data/ready ]]; then
    rm -rf "$data"
    python3 "$here/datasets.py" "$data" "$seed" "$here/../examples/demo/header"
    touch "$data/ready"
fi
for set in large many; do
    # Level 9, as NSIS's zlib compresses.
    [[ -f $data/$set/qz.exe ]] || "$build/builder/qzbuild" --quiet --level 9 \
        --engine "$build/win-x86_64/Setup.exe" -o "$data/$set/qz.exe" "$data/$set"
    [[ -f $data/$set/nsis.exe ]] || makensis -V1 "$data/$set/nsis.nsi" >/dev/null
done
# The engine may have changed since the last run: its setups are rebuilt every time (only the
# engine in front differs between the two).
for set in large many; do
    "$build/builder/qzbuild" --quiet --level 9 --engine "$build/win-x86_64/Setup.exe" \
        -o "$data/$set/qz.exe" "$data/$set"
    "$build/builder/qzbuild" --quiet --level 9 --engine "$build/win-i686/Setup.exe" \
        -o "$data/$set/qz32.exe" "$data/$set"
done
x86_64-w64-mingw32-gcc-win32 -O2 -municode -o "$work/plainwrite.exe" "$here/plainwrite.c"

# ---- one Wine environment for all runs: a prefix with 32-bit support --------------------------
. "$here/../tests/wine/wine-session.sh"
qz_wine_session "$run" "$build" --wow64
target=$WINEPREFIX/drive_c/qzbench

# Runs one installer of one set into a fresh folder; adds seconds and the peak to the totals.
declare -A seconds=() peak=()
install() {
    local set=$1 kind=$2 out=$work/time.txt
    local -a cmd
    case $kind in
        qz) cmd=("$(to_win "$data/$set/qz.exe")" /S) ;;
        qz32) cmd=("$(to_win "$data/$set/qz32.exe")" /S /D 'C:\qzbench\qz32') ;;
        nsis) cmd=("$(to_win "$data/$set/nsis.exe")" /S) ;;
        plain) cmd=("$(to_win "$work/plainwrite.exe")" "$(to_win "$data/$set.list")"
                    "$(to_win "$data/$set.blob")" 'C:\qzbench\plain') ;;
    esac
    rm -rf "$target"
    mkdir -p "$target"
    sync
    local t0 t1
    t0=$(date +%s%N)
    /usr/bin/time -f %M -o "$out" "$QZ_WINE_LOADER" "${cmd[@]}" >/dev/null 2>&1 ||
        { echo "$kind $set failed" >&2; exit 1; }
    t1=$(date +%s%N)
    seconds[$set.$kind]=$(( ${seconds[$set.$kind]:-0} + t1 - t0 ))
    local kib
    kib=$(tail -n 1 "$out")
    (( kib > ${peak[$set.$kind]:-0} )) && peak[$set.$kind]=$kib
    return 0
}

# Each installer's result once, compared with the source files.
for set in large many; do
    for kind in qz nsis plain qz32; do
        install "$set" "$kind"
        diff -rq "$data/$set/files" "$target/$kind" -x Uninstall.ini >/dev/null ||
            { echo "$kind did not install $set correctly" >&2; exit 1; }
    done
done
seconds=() peak=()

for ((i = 0; i < rounds; i++)); do
    for set in large many; do
        for kind in qz nsis plain qz32; do install "$set" "$kind"; done
    done
done
rm -rf "$target"

s() { awk -v t="${seconds[$1]}" -v n="$rounds" 'BEGIN { printf "%.3f", t / n / 1e9 }'; }
ratio() { awk -v a="${seconds[$1]}" -v b="${seconds[$2]}" 'BEGIN { printf "%.2f", a / b }'; }
printf 'silent installation under Wine, mean of %d interleaved rounds:\n' "$rounds"
printf '  %-6s %-28s %9s %9s %12s\n' set installer seconds "vs NSIS" "peak memory"
for set in large many; do
    for kind in qz nsis plain qz32; do
        name=$kind
        case $kind in qz) name="qzbuild setup (x86_64)";; nsis) name="NSIS (zlib, amd64)";;
                      plain) name="plain writer";; qz32) name="qzbuild setup (i686, emul.)";; esac
        printf '  %-6s %-28s %9s %9s %9d KiB\n' "$set" "$name" "$(s "$set.$kind")" \
            "$(ratio "$set.$kind" "$set.nsis")" "${peak[$set.$kind]}"
    done
done
