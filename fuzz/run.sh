#!/usr/bin/env bash
# Builds the fuzz targets with clang (into build/fuzz) and runs each for SECONDS (default 30)
# over a fresh copy of its corpus plus its regression inputs, as many at a time as there are
# processors. Fails when any target finds a crash, leak, timeout or failed property; the input
# that did it is saved as build/fuzz/findings/<target>-<kind>-<hash>.
#
# Usage: fuzz/run.sh [--no-build] [SECONDS] [TARGET...]
#   --no-build   run what is built (the main build builds the targets when it finds clang)
#   TARGET       names from fuzz/targets.txt; default all
# Environment: QZ_BUILD_DIR (default build), QZ_FUZZ_JOBS (default: processors).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${QZ_BUILD_DIR:-$root/build}/fuzz

build=yes
if [[ ${1:-} == --no-build ]]; then build=no; shift; fi
seconds=${1:-30}
(($# > 0)) && shift
declare -A maxLen dict
all=()
while read -r name len dictName; do
  [[ $name =~ ^[a-z] ]] || continue
  maxLen[$name]=$len
  dict[$name]=$dictName
  all+=("$name")
done < "$root/fuzz/targets.txt"
targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [[ -n ${maxLen[$t]:-} ]] || { echo "no fuzz target $t (see fuzz/targets.txt)" >&2; exit 2; }
done

if [[ $build == yes ]]; then
  if [[ ! -f $out/CMakeCache.txt ]]; then
    cc=$(command -v clang || command -v clang-14 || true)
    cxx=$(command -v clang++ || command -v clang++-14 || true)
    [[ -n $cxx ]] || { echo "clang is missing: bash dev.sh setup installs it" >&2; exit 1; }
    CC=$cc CXX=$cxx cmake -S "$root/fuzz" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$out" -j"$(nproc)" >/dev/null
fi

mkdir -p "$out/findings" "$out/logs"
run_one() {
  local t=$1 work=$out/corpus/$1 tmp=$out/tmp/$1 dictFile=$root/fuzz/dict/${dict[$1]}.dict
  rm -rf "$work" "$tmp"
  mkdir -p "$work" "$tmp"
  cp -r "$root/fuzz/corpus/$t/." "$work/"
  local extra=()
  [[ -f $dictFile ]] && extra+=("-dict=$dictFile")
  local inputs=("$work")
  [[ -d $root/fuzz/regressions/$t ]] && inputs+=("$root/fuzz/regressions/$t")
  # TMPDIR: the scratch folders of the targets that write files.
  local rc=0
  TMPDIR=$tmp "$out/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="${maxLen[$t]}" -artifact_prefix="$out/findings/$t-" -print_final_stats=1 \
    "${extra[@]}" "${inputs[@]}" >"$out/logs/$t.log" 2>&1 || rc=$?
  rm -rf "$tmp"
  return $rc
}

jobs=${QZ_FUZZ_JOBS:-$(nproc)}
declare -A pids=()
failed=()
report() {
  local t=$1 rc=$2 runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$t.log" | grep -o '[0-9]*$' || echo '?')
  if ((rc == 0)); then
    echo "fuzz $t: clean, $runs inputs in ${seconds}s"
  else
    echo "fuzz $t: FAILED (exit $rc); log $out/logs/$t.log" >&2
    grep -E 'ERROR:|SUMMARY:|property failed|outside the scratch|Test unit written' "$out/logs/$t.log" | head -20 >&2 || true
    failed+=("$t")
  fi
}
wait_one() {
  local done_pid rc=0 t
  wait -n -p done_pid "${!pids[@]}" || rc=$?
  t=${pids[$done_pid]}
  unset "pids[$done_pid]"
  report "$t" "$rc"
}
for t in "${targets[@]}"; do
  ((${#pids[@]} < jobs)) || wait_one
  run_one "$t" &
  pids[$!]=$t
done
while ((${#pids[@]})); do wait_one; done

if ((${#failed[@]})); then
  echo "fuzzing found problems in: ${failed[*]} (inputs in $out/findings)" >&2
  exit 1
fi
