#!/usr/bin/env bash
# Start-up to exit of a silent setup without files under Wine, with and without 4 MiB appended after the
# trailer, next to the bare cost of starting a Windows program. Runs interleaved, so drift of
# the machine's speed hits all three alike.
#   startup_bench.sh BUILD_DIR [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
rounds=${2:-30}
work=$build/bench-startup
run=$work/wine
rm -rf "$work/setups"
mkdir -p "$work/setups"

# The demo's header and no files: start-up and the (empty) installation, nothing else.
rm -rf "$work/project" && mkdir -p "$work/project/header"
cp "$here/../examples/demo/header/"{Englishqz.lng,qzwizard.bmp,qzheader.bmp} "$work/project/header/"
printf '[Setup]\r\nAppName=Start-up bench\r\nAppVersion=1.0\r\n' >"$work/project/qzsetup.ini"
"$build/builder/qzbuild" --quiet --x64 -o "$work/setups/plain.exe" "$work/project"
cp "$work/setups/plain.exe" "$work/setups/signed.exe"
head -c $((4 << 20)) /dev/urandom >>"$work/setups/signed.exe"

. "$here/../tests/wine/wine-session.sh"
qz_wine_session "$run" "$build"

declare -A total=()
names=(noop noopgui plain signed)
declare -A cmd=(
  [noop]="$(to_win "$build/win-x86_64/noop.exe")"
  [noopgui]="$(to_win "$build/win-x86_64/noopgui.exe")"
  [plain]="$(to_win "$work/setups/plain.exe")"
  [signed]="$(to_win "$work/setups/signed.exe")"
)
for name in "${names[@]}"; do "$QZ_WINE_LOADER" "${cmd[$name]}" /S >/dev/null 2>&1 || true; done  # warm up
for ((i = 0; i < rounds; i++)); do
  for name in "${names[@]}"; do
    t0=$(date +%s%N)
    "$QZ_WINE_LOADER" "${cmd[$name]}" /S >/dev/null 2>&1 || { echo "$name failed" >&2; exit 1; }
    t1=$(date +%s%N)
    total[$name]=$(( ${total[$name]:-0} + t1 - t0 ))
  done
done
ms() { awk -v t="${total[$1]}" -v n="$rounds" 'BEGIN { printf "%.1f", t / n / 1e6 }'; }
printf 'start-up to exit under Wine, mean of %d interleaved runs:\n' "$rounds"
printf '  %-40s %7.1f ms\n' "bare Windows program (noop.exe)" "$(ms noop)"
printf '  %-40s %7.1f ms\n' "bare program that loads user32" "$(ms noopgui)"
printf '  %-40s %7.1f ms\n' "silent setup without files" "$(ms plain)"
printf '  %-40s %7.1f ms\n' "the same with 4 MiB appended" "$(ms signed)"
