#!/usr/bin/env bash
# Builds the demo setup, drives its wizard under 64-bit Wine through every page, as a user who
# accepts the licence, types a name and keeps the rest, and saves a picture of each page.
#   wizard-shots.sh BUILD_DIR [OUT_DIR]      (OUT_DIR default: docs/wizard)
# The demo gets a few thousand small files here, so that the installing page stays long enough
# to be seen.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/docs/wizard}
work=$build/shots
count=4000
mkdir -p "$work" "$out"

echo "== Building the demo setup with $count more files"
rm -rf "$work/project"
cp -r "$root/examples/demo" "$work/project"
python3 - "$work/project" "$count" <<'PY'
import os, sys
project, count = sys.argv[1], int(sys.argv[2])
os.makedirs(f"{project}/files/samples", exist_ok=True)
entries = []
for i in range(count):
    with open(f"{project}/files/samples/note{i:04}.txt", "w") as f:
        f.write(f"Sample note {i}\n" * 40)
    entries.append(f"{4 + i}=<InstallDir>\\Samples\\note{i:04}.txt?files/samples/note{i:04}.txt?1?-1")
config = f"{project}/qzsetup.ini"
text = open(config, encoding="utf-8-sig").read()
text = text.replace("[Shortcuts]", "\n".join(entries) + "\n\n[Shortcuts]", 1)
open(config, "w", encoding="utf-8-sig").write(text)
PY
"$build/builder/qzbuild" --x64 -q -o "$work/DemoSetup.exe" "$work/project"

echo "== Starting a private Wine prefix"
. "$root/tests/wine/wine-session.sh"
qz_wine_session "$work/wine" "$build"

# Control ids, see ui/ControlIds.h.
next=101 cancel=102 accepted=123 user=142 readme=191 progress=182
steps=(wait "snap 01-language" "sleep 800" "click $next"
       "snap 02-welcome" "sleep 800" "click $next"
       "check $accepted" "snap 03-licence" "sleep 800" "click $next"
       "snap 04-readme" "sleep 800" "click $next"
       "type $user=Ann Example" "snap 05-user-information" "sleep 800" "click $next"
       "snap 06-folder" "sleep 800" "click $next"
       "snap 07-tasks" "sleep 800" "click $next"
       "snap 08-ready" "sleep 800" "click $next"
       "wait-visible $progress" "snap 09-installing"
       "wait-text $next=&Finish" "snap 10-finish" "sleep 800" "uncheck $readme" "click $next")
args=()
for step in "${steps[@]}"; do args+=(--step "$step"); done

report=$work/driver.txt
: >"$report"
"$QZ_WINE_LOADER" "$build/win-x86_64/tests/driver/qzdriver.exe" --timeout 120 "${args[@]}" -- \
    "$(to_win "$work/DemoSetup.exe")" </dev/null >"$report" 2>"$work/wine-errors.txt" &
driver=$!

# The form's X window: Wine names it by the form's caption.
form_window() { xwininfo -root -tree 2>/dev/null | awk '/"Demo Notes 1.0 Installation"/ { print $1; exit }'; }
taken=0
while kill -0 "$driver" 2>/dev/null && [[ $(awk -F'\t' '$1 == "EXIT"' "$report") == "" ]]; do
    while IFS=$'\t' read -r kind _ step; do
        [[ $kind == STEP && $step == snap\ * ]] || continue
        name=${step#snap }
        [[ -f $work/.taken-$name ]] && continue
        window=$(form_window)
        [[ -n $window ]] && import -window "$window" "$out/$name.png" && echo "   $out/$name.png"
        touch "$work/.taken-$name"
        taken=$((taken + 1))
    done <"$report"
    sleep 0.05
done
wait "$driver" || true
rm -f "$work"/.taken-*
grep -E '^(STEPFAIL|BOX|EXIT)' "$report" | sed 's/^/   /'
echo "== $taken pictures in $out"
grep -q $'^EXIT\t0' "$report"
