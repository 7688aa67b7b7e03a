#!/usr/bin/env bash
# 32-bit Wine for running the shipped i686 engine: Debian's i386 Wine and qemu-user-static,
# unpacked into a folder of their own (nothing is installed system-wide; dpkg's architecture
# list and the system's apt state stay untouched). The 64-bit loader made here boots prefixes
# with 32-bit support; the 32-bit one runs PE32 programs through qemu-i386-static.
#
#   wine32-setup.sh [TARGET]      default: $QZ_WINE32_DIR or /var/cache/qzsetup/wine32
#
# Downloads once per machine (about 140 MB, 730 MB unpacked) and reuses what is there; prints
# the loader folder on its last line. Needs root for the download only.
set -euo pipefail
B=${1:-${QZ_WINE32_DIR:-/var/cache/qzsetup/wine32}}
R=$B/root
W=$R/usr/lib/wine
stamp=$B/.complete-1
if [[ -f $stamp && -x $W/wine && -x $W/wine64 ]]; then echo "$W"; exit 0; fi

rm -rf "$B"
mkdir -p "$B/apt/lists/partial" "$B/apt/cache/archives/partial" "$R"
touch "$B/apt/status"
cat > "$B/apt/apt.conf" <<EOF
APT::Architecture "i386";
APT::Architectures { "i386"; };
Dir::State::Lists "$B/apt/lists";
Dir::State::status "$B/apt/status";
Dir::Cache "$B/apt/cache";
Debug::NoLocking "true";
EOF
# i386 Wine and the X libraries it loads at run time, with their dependency closure
APT_CONFIG="$B/apt/apt.conf" apt-get update -qq
APT_CONFIG="$B/apt/apt.conf" apt-get install -y -qq -d --no-install-recommends \
    wine32 wine32-preloader libwine \
    libxcursor1 libxrandr2 libxrender1 libxi6 libxfixes3 libxinerama1 libxcomposite1 libxxf86vm1 >/dev/null
for f in "$B"/apt/cache/archives/*.deb; do dpkg-deb -x "$f" "$R"; done
rm -rf "$B/apt/cache/archives"

# qemu-user-static (amd64), unpacked only
[[ -n $(apt-cache policy qemu-user-static | sed -n 's/ *Candidate: //p' | grep -v none) ]] || apt-get update -qq
(cd "$B" && apt-get download -qq qemu-user-static && dpkg-deb -x qemu-user-static_*_amd64.deb "$B/qemu" && rm -f qemu-user-static_*_amd64.deb)
Q=$B/qemu/usr/bin/qemu-i386-static

# the i386 tree's own ld.so.cache (host ldconfig on a private root; the host cache is untouched)
echo 'include /etc/ld.so.conf.d/*.conf' > "$R/etc/ld.so.conf"
ldconfig -r "$R"

# what libwine's postinst does: zlib1.dll marked as a Wine builtin (user32 needs it)
for a in i686:i386 x86_64:x86_64; do
  in=$R/usr/${a%%:*}-w64-mingw32/lib/zlib1.dll
  out=$R/usr/lib/i386-linux-gnu/wine/${a##*:}-windows/zlib1.dll
  { head -c 64 "$in"; printf 'Wine builtin DLL'; head -c 16 /dev/zero; tail -c +97 "$in"; } > "$out"
done

# Wine starts child processes through <bindir>/wine-preloader, <bindir>/wine and <bindir>/wine64:
# wrappers that go through qemu for 32-bit, and a copy (not a link) of the 64-bit loader so its
# bindir is this folder too.
mkdir -p "$W/real"
mv "$W/wine" "$W/real/wine"
rm -f "$W/wine-preloader"
cp /usr/lib/wine/wine64 "$W/wine64"
mkdir -p "$R/usr/lib/x86_64-linux-gnu"
ln -sfn /usr/lib/x86_64-linux-gnu/wine "$R/usr/lib/x86_64-linux-gnu/wine"
cat > "$W/wine" <<EOF
#!/bin/sh
export WINELOADERNOEXEC=1
exec "$Q" -L "$R" "$W/wine-preloader.static" "$W/real/wine" "\$@"
EOF
cat > "$W/wine-preloader" <<EOF
#!/bin/sh
# called by Wine as: wine-preloader <bindir>/wine args...
shift
export WINELOADERNOEXEC=1
exec "$Q" -L "$R" "$W/wine-preloader.static" "$W/real/wine" "\$@"
EOF
chmod +x "$W/wine" "$W/wine-preloader"
touch "$stamp"
echo "$W"
