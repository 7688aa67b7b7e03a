#!/usr/bin/env bash
# The project's commands; see README.md. Every command that builds first installs what a fresh
# Debian 12 machine lacks (with apt-get, through sudo when not root; about a second when
# nothing is missing).
#   dev.sh setup   only that, then build everything
#   dev.sh build   build everything (native builder and tests, both Windows engines)
#   dev.sh test    build, then run every test
#   dev.sh demo [--twin]   build the demo setup with qzbuild and run it silently under Wine
#                  (the shipped 32-bit engine under 32-bit Wine; --twin: the x86_64 twin)
#   dev.sh shots   drive the demo's wizard under Wine and save a picture of every page
#   dev.sh dist [OUT_DIR]   the release folder and zip archive for authors (build/release)
#   dev.sh bench   run the benchmarks
#   dev.sh fuzz [SECONDS] [TARGET...]   run the fuzz targets, SECONDS each (default 600)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${QZ_BUILD_DIR:-$root/build}

install_deps() {
  # also fetches 32-bit Wine once (tests/wine/wine32-setup.sh)
  if [[ $(id -u) == 0 ]]; then bash "$root/.ci/install-deps.sh"; else sudo bash "$root/.ci/install-deps.sh"; fi
}

configure_and_build() {
  install_deps
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)"
}

case ${1:-} in
  setup|build) configure_and_build ;;
  test)
    configure_and_build
    cd "$build" && ctest -j"$(nproc)" --output-on-failure ;;
  demo)
    configure_and_build >/dev/null
    bash "$root/examples/run-demo.sh" "$build" "${2:-}" ;;
  shots)
    configure_and_build >/dev/null
    bash "$root/examples/wizard-shots.sh" "$build" "${2:-$root/docs/wizard}" ;;
  dist)
    configure_and_build >/dev/null
    bash "$root/release/make-release.sh" "$build" "${2:-$build/release}" ;;
  bench)
    configure_and_build >/dev/null
    cmake --build "$build" --target bench ;;
  fuzz)
    install_deps
    shift
    QZ_BUILD_DIR=$build bash "$root/fuzz/run.sh" "${1:-600}" "${@:2}" ;;
  *)
    sed -n '2,13p' "$0"; exit 2 ;;
esac
