#!/usr/bin/env bash
# The builder's encoders on the data sets "large" and "many" (bench/datasets.py, shared with
# install_bench.sh): setup size and build time of qzbuild with zlib 9 (the default),
# libdeflate 12 and zopfli, next to "zip -9 -r" and an NSIS installer (zlib) of the same files.
# Each figure is the best of ROUNDS builds. zopfli runs once, on "many" only, with one iteration
# by default: on the 100 MiB of random data in "large" it would take hours.
#   builder_bench.sh BUILD_DIR [ROUNDS] [ZOPFLI_ITERATIONS]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
rounds=${2:-3}
iterations=${3:-1}
seed=20240611
data=$build/bench-install/data-$seed
out=$build/bench-builder
qzbuild=$build/builder/qzbuild
engine=$build/win-i686/Setup.exe
mkdir -p "$out"
if [[ ! -f $data/ready ]]; then
    rm -rf "$data"
    python3 "$here/datasets.py" "$data" "$seed" "$here/../examples/demo/header"
    touch "$data/ready"
fi

# Runs the command ROUNDS times; prints the best wall-clock seconds.
best_of() {
    local n=$1 best="" t0 t1 s
    shift
    for ((i = 0; i < n; i++)); do
        t0=$(date +%s%N)
        "$@" >/dev/null
        t1=$(date +%s%N)
        s=$(( t1 - t0 ))
        [[ -z $best || $s -lt $best ]] && best=$s
    done
    awk -v t="$best" 'BEGIN { printf "%.2f", t / 1e9 }'
}
zip9() { rm -f "$out/$1.zip" && (cd "$data/$1" && zip -9 -r -q "$out/$1.zip" files); }
nsis() { makensis -V1 "$data/$1/nsis.nsi"; }

printf 'engine %s bytes; input: large %s MiB in 20 files, many %s MiB in 3000 files\n' \
    "$(stat -c %s "$engine")" \
    "$(du -sb "$data/large/files" | awk '{printf "%.1f", $1 / 1048576}')" \
    "$(du -sb "$data/many/files" | awk '{printf "%.1f", $1 / 1048576}')"
printf '  %-6s %-28s %10s %12s\n' set tool seconds bytes
for set in large many; do
    for kind in zlib libdeflate zopfli zip nsis; do
        case $kind in
            zlib) name="qzbuild zlib 9"; file=$out/$set-zlib.exe
                  s=$(best_of "$rounds" "$qzbuild" --quiet --build-date 20240611 --engine "$engine" \
                      -o "$file" "$data/$set") ;;
            libdeflate) name="qzbuild libdeflate 12"; file=$out/$set-libdeflate.exe
                  s=$(best_of "$rounds" "$qzbuild" --quiet --build-date 20240611 --engine "$engine" \
                      --compressor libdeflate --level 12 -o "$file" "$data/$set") ;;
            zopfli) name="qzbuild zopfli $iterations"; file=$out/$set-zopfli.exe
                  if [[ $set == large ]]; then
                      printf '  %-6s %-28s %10s %12s\n' "$set" "$name" "-" "not run"
                      continue
                  fi
                  s=$(best_of 1 "$qzbuild" --quiet --build-date 20240611 --engine "$engine" \
                      --compressor zopfli --level "$iterations" -o "$file" "$data/$set") ;;
            zip) name="zip -9 -r"; file=$out/$set.zip
                 s=$(best_of "$rounds" zip9 "$set") ;;
            nsis) name="NSIS (zlib, amd64 stub)"; file=$data/$set/nsis.exe
                  s=$(best_of "$rounds" nsis "$set") ;;
        esac
        printf '  %-6s %-28s %10s %12s\n' "$set" "$name" "$s" "$(stat -c %s "$file")"
    done
done
