#!/usr/bin/env bash
# Checks that includes point down the engine's layers only (see README, "Layout"):
#   core < platform < run < config < system < undo < install, uninstall < ui < app
# install/ and uninstall/ stand side by side and include nothing of each other; undo/, the
# reversal of record entries, is what both share.
# A file may include files of its own layer and of the layers below it. The builder stands
# beside the engine and may include core and platform. The core includes no header of an
# operating system, so that it builds and is fuzzed anywhere.
# Usage: check-layers.sh [SOURCE_DIR]; prints every offending include and fails if there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A rank=([core]=0 [platform]=1 [run]=2 [config]=3 [system]=4 [undo]=5 [install]=6 [uninstall]=6 [ui]=7 [app]=8)
declare -A apart=([install/uninstall]=1 [uninstall/install]=1)
declare -A builderMay=([core]=1 [platform]=1 [builder]=1)
os_headers='windows|win[a-z0-9]*|shlobj|shellapi|objbase|ole2|commctrl|commdlg|tlhelp32|psapi|lm[a-z]*|io|direct|unistd|fcntl|dirent|pthread|sys/[a-z_]*'

bad=0
while IFS= read -r file; do
    layer=${file%%/*}
    while IFS= read -r line; do
        target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$line")
        to=${target%%/*}
        [[ $target == */* && -n ${rank[$to]:-}${builderMay[$to]:-} ]] || continue
        if [[ $layer == builder ]]; then
            [[ -n ${builderMay[$to]:-} ]] && continue
        elif [[ -n ${apart[$layer/$to]:-} ]]; then
            :
        elif [[ -n ${rank[$to]:-} && ${rank[$to]} -le ${rank[$layer]} ]]; then
            continue
        fi
        echo "$file includes $target: $layer may not include $to"
        bad=1
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
    if [[ $layer == core ]]; then
        if grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($os_headers)\.h>" "$file"; then
            echo "$file: the core includes no operating-system header"
            bad=1
        fi
    fi
done < <(git ls-files -- 'core/*' 'platform/*' 'run/*' 'system/*' 'config/*' 'undo/*' 'install/*' 'uninstall/*' 'ui/*' 'app/*' 'builder/*' |
         grep -E '\.(h|cpp|c)$')
exit $bad
