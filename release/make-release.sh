#!/usr/bin/env bash
# Puts together the release an installer author downloads: a folder and a zip archive of it
# that build setups without building anything.
#   make-release.sh BUILD_DIR [OUT_DIR]     (OUT_DIR default: BUILD_DIR/release)
# BUILD_DIR is a complete build (bash dev.sh build). Writes OUT_DIR/qzsetup-VERSION/ and
# OUT_DIR/qzsetup-VERSION.zip, replacing earlier ones.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$build/release}
version=$(sed -n 's/^project(QzSetup VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=qzsetup-$version
folder=$out/$name

need() { [[ -f $1 ]] || { echo "make-release: $1 is missing; build first (bash dev.sh build)" >&2; exit 1; }; }
for file in builder/qzbuild win-i686/builder/qzbuild.exe win-i686/Setup.exe win-x86_64/Setup.exe; do
    need "$build/$file"
done

mkdir -p "$out"
rm -rf "$folder" "$out/$name.zip"
mkdir -p "$folder"
# qzbuild finds Setup.exe and Setup-x64.exe beside itself. The Windows qzbuild is the i686
# one, which runs on every Windows.
install -m 755 "$build/builder/qzbuild" "$folder/qzbuild"
install -m 644 "$build/win-i686/builder/qzbuild.exe" "$folder/qzbuild.exe"
install -m 644 "$build/win-i686/Setup.exe" "$folder/Setup.exe"
install -m 644 "$build/win-x86_64/Setup.exe" "$folder/Setup-x64.exe"
# The uninstaller, where the build makes one.
[[ -f $build/win-i686/Uninstall.exe ]] && install -m 644 "$build/win-i686/Uninstall.exe" "$folder/Uninstall.exe"
[[ -f $build/win-x86_64/Uninstall.exe ]] && install -m 644 "$build/win-x86_64/Uninstall.exe" "$folder/Uninstall-x64.exe"
strip "$folder/qzbuild"
cp -r "$root/examples/demo" "$folder/demo"
sed "s/@VERSION@/$version/g" "$here/GUIDE.md" >"$folder/GUIDE.md"

# A fixed order, and with SOURCE_DATE_EPOCH fixed times: the same build gives the same archive.
[[ -n ${SOURCE_DATE_EPOCH:-} ]] && find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
(cd "$out" && find "$name" -print | LC_ALL=C sort | zip -q -X -@ "$name.zip")
echo "$folder"
echo "$out/$name.zip ($(stat -c %s "$out/$name.zip") bytes)"
