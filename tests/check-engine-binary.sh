#!/usr/bin/env bash
# Checks the facts of an engine executable that no test can observe by running it: it imports
# only DLLs that Windows always loads from the system folder, and it carries its manifest and
# version resource.
#   check-engine-binary.sh OBJDUMP Setup.exe [EXECUTION-LEVEL]   (default requireAdministrator)
set -u
objdump=$1 exe=$2 level=${3:-requireAdministrator}
fail=0

# KnownDLLs: Windows maps these from the system folder whatever the search path says.
allowed="advapi32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll shell32.dll ole32.dll
oleaut32.dll comdlg32.dll shlwapi.dll"
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$imports" ] || { echo "no import table read from $exe"; exit 1; }
for dll in $imports; do
  if ! grep -qw -- "$dll" <<<"$allowed"; then
    echo "FAIL: $exe imports $dll, which Windows may take from the setup's own folder"
    fail=1
  fi
done
echo "imports: $(echo $imports)"

has() { LC_ALL=C grep -aqF -- "$1" "$exe"; }
# A UTF-16 text as a grep -P pattern: every character followed by a zero byte.
utf16() { printf '%s' "$1" | sed 's/./&\\x00/g'; }
has "level=\"$level\"" || { echo "FAIL: manifest does not request $level"; fail=1; }
has 'Microsoft.Windows.Common-Controls' || { echo "FAIL: no common controls 6 dependency"; fail=1; }
for id in e2011457-1546-43c5-a5fe-008deee3d3f0 35138b9a-5d96-4fbd-8e2d-a2440225f93a \
          4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 1f676c76-80e1-4239-95bb-83d0f6d0da78; do
  has "$id" || { echo "FAIL: compatibility entry $id missing"; fail=1; }
done
# Windows 10 must not be declared: later Windows versions then report 6.3.
if has '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a'; then echo "FAIL: declares Windows 10"; fail=1; fi
for key in FileDescription ProductVersion OriginalFilename; do
  LC_ALL=C grep -aqP -- "$(utf16 "$key")" "$exe" || { echo "FAIL: version resource lacks $key"; fail=1; }
done
[ $fail = 0 ] && echo "engine binary checks passed: $exe"
exit $fail
