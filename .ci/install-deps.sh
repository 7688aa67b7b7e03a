#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test the project.
set -euo pipefail
pkgs=(cmake g++ make ninja-build googletest libgtest-dev zlib1g-dev libdeflate-dev libzopfli-dev
      g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev
      wine64 xvfb x11-utils imagemagick nsis zip unzip clang-14 libclang-rt-14-dev
      osslsigncode openssl)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# 32-bit Wine for the shipped i686 engine, in a folder of its own (downloaded once per machine).
bash "$(dirname "${BASH_SOURCE[0]}")/../tests/wine/wine32-setup.sh" >/dev/null
