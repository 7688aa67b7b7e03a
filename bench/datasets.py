#!/usr/bin/env python3
# The benchmark data sets, the same bytes for the same seed: each set's files, qzbuild project
# (with the demo's texts and pictures) and NSIS script (zlib, not solid), and the files back to
# back with their list for the plain writer:
#   large  20 files of 10 MiB, half random, half text
#   many   3000 files of 1 to 16 KiB in nested folders
# Usage: datasets.py FOLDER SEED DEMO_HEADER
import os, random, shutil, sys
root, seed, demo_header = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rng = random.Random(seed)
words = ("setup engine payload archive install folder registry shortcut product version "
         "window message record uninstall language variable").split()
lines = [" ".join(rng.choice(words) for _ in range(rng.randint(4, 14))) + "\r\n" for _ in range(4096)]

def text(size):
    out, n = [], 0
    while n < size:
        line = lines[rng.randrange(len(lines))]
        out.append(line)
        n += len(line)
    return "".join(out)[:size].encode()

def dataset(name, files):
    base = os.path.join(root, name)
    os.makedirs(base, exist_ok=True)
    with open(os.path.join(root, name + ".list"), "w", newline="") as lst, \
         open(os.path.join(root, name + ".blob"), "wb") as blob:
        for rel, payload in files:
            path = os.path.join(base, "files", *rel.split("\\"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(payload)
            blob.write(payload)
            lst.write(f"{len(payload)} {rel}\r\n")
    # The qzbuild project, with the demo's texts and pictures.
    shutil.copytree(demo_header, os.path.join(base, "header"), dirs_exist_ok=True)
    with open(os.path.join(base, "qzsetup.ini"), "w", newline="") as f:
        f.write(f"[Setup]\r\nAppName=Bench {name}\r\nAppVersion=1.0\r\nGUID={{BE9C{name}}}\r\n"
                "InstallationPath=C:\\qzbench\\qz\r\nUninstall=1\r\nShowAddRemove=0\r\n\r\n[Files]\r\n")
        for i, (rel, _) in enumerate(files):
            f.write(f"{i}=<InstallDir>\\{rel}?files/{rel.replace(chr(92), '/')}?1?-1\r\n")
    # The NSIS script: a SetOutPath per folder, a File per file, as an author would write it.
    with open(os.path.join(base, "nsis.nsi"), "w", newline="") as f:
        f.write("Target amd64-unicode\nSetCompressor zlib\nName \"Bench\"\n"
                f"OutFile \"{base}/nsis.exe\"\nInstallDir \"C:\\qzbench\\nsis\"\n"
                "RequestExecutionLevel user\nSilentInstall silent\nSection\n")
        folder = None
        for rel, _ in files:
            sub = rel.rpartition("\\")[0]
            if sub != folder:
                folder = sub
                f.write(f"SetOutPath \"$INSTDIR{chr(92) + sub if sub else ''}\"\n")
            f.write(f"File \"{base}/files/{rel.replace(chr(92), '/')}\"\n")
        f.write("SectionEnd\n")

large = []
for i in range(20):
    size = 10 << 20
    large.append((f"large{i:02}.{'bin' if i % 2 == 0 else 'txt'}",
                  rng.randbytes(size) if i % 2 == 0 else text(size)))
dataset("large", large)
many = []
for i in range(3000):
    size = rng.randint(1 << 10, 16 << 10)
    rel = f"d{i // 300:02}\\s{i // 30 % 10:02}\\f{i:04}.{'bin' if i % 2 else 'txt'}"
    many.append((rel, rng.randbytes(size) if i % 2 else text(size)))
dataset("many", many)
