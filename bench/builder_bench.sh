#!/usr/bin/env bash
# Builder throughput: qzbuild on 100 MiB of mixed data (half random, half repetitive text,
# 40 files), next to "zip -9 -r" of the same files. Prints MiB/s of both.
# Usage: builder_bench.sh QZBUILD [ENGINE]   (without ENGINE a 500 kB stand-in is used)
set -euo pipefail
qzbuild=${1:?usage: builder_bench.sh QZBUILD [ENGINE]}
engine=${2:-}
work=$(mktemp -d /tmp/qz-builder-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Deterministic data: same files on every run.
python3 - "$work/proj" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(20240131)
os.makedirs(os.path.join(root, "header"))
os.makedirs(os.path.join(root, "files"))
files = []
half = 50 << 20
sizes = [half // 20] * 20
for i, size in enumerate(sizes):  # random: incompressible
    name = f"files/random{i:02}.bin"
    with open(os.path.join(root, name), "wb") as f:
        f.write(rng.randbytes(size))
    files.append(name)
words = ["setup", "engine", "payload", "archive", "install", "folder", "registry", "shortcut"]
for i, size in enumerate(sizes):  # text: very compressible
    name = f"files/text{i:02}.txt"
    out, n = [], 0
    while n < size:
        line = f"{n:09} " + " ".join(rng.choice(words) for _ in range(8)) + "\r\n"
        out.append(line)
        n += len(line)
    with open(os.path.join(root, name), "w", newline="") as f:
        f.write("".join(out)[:size])
    files.append(name)
with open(os.path.join(root, "qzsetup.ini"), "w", newline="") as f:
    f.write("[Setup]\r\nAppName=Bench\r\n[Files]\r\n")
    for i, name in enumerate(files):
        f.write(f"{i}=<InstallDir>\\{os.path.basename(name)}?{name}?1?-1\r\n")
for name, data in [("Englishqz.lng", b"[Info]\r\n"), ("qzwizard.bmp", b"BM"), ("qzheader.bmp", b"BM")]:
    with open(os.path.join(root, "header", name), "wb") as f:
        f.write(data)
PY
if [[ -z $engine ]]; then
  engine=$work/engine.exe
  head -c 500000 /dev/zero > "$engine"
fi

mib=$(du -sb "$work/proj/files" | awk '{printf "%.1f", $1 / 1048576}')
now() { date +%s.%N; }
rate() { awk -v m="$mib" -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", m / (b - a) }'; }

t0=$(now)
"$qzbuild" --quiet --build-date 20240131 --engine "$engine" -o "$work/setup.exe" "$work/proj"
t1=$(now)
(cd "$work/proj" && zip -9 -r -q "$work/files.zip" files)
t2=$(now)

printf 'input %s MiB in 40 files\n' "$mib"
printf 'qzbuild --level 9: %s MiB/s (setup %s bytes)\n' "$(rate "$t0" "$t1")" "$(stat -c %s "$work/setup.exe")"
printf 'zip -9 -r:         %s MiB/s (zip   %s bytes)\n' "$(rate "$t1" "$t2")" "$(stat -c %s "$work/files.zip")"
