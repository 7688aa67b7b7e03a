#include "core/text/CommandLine.h"

#include "core/text/TextRules.h"

namespace qz {

size_t FindSwitch(const std::vector<std::wstring>& args, std::wstring_view name) {
    for (size_t i = 0; i < args.size(); ++i)
        if (SameText(args[i], name)) return i + 1;
    return 0;
}

std::wstring SwitchValue(const std::vector<std::wstring>& args, size_t position) {
    if (position == 0 || position >= args.size()) return {};
    return args[position];
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view cmd) {
    std::vector<std::wstring> args;
    size_t i = 0;
    const size_t n = cmd.size();
    while (true) {
        while (i < n && (cmd[i] == L' ' || cmd[i] == L'\t')) ++i;
        if (i >= n) break;
        std::wstring arg;
        bool quoted = false;
        while (i < n && (quoted || (cmd[i] != L' ' && cmd[i] != L'\t'))) {
            if (cmd[i] == L'\\') {
                size_t slashes = 0;
                while (i < n && cmd[i] == L'\\') { ++slashes; ++i; }
                if (i < n && cmd[i] == L'"') {
                    arg.append(slashes / 2, L'\\');
                    if (slashes % 2) { arg.push_back(L'"'); ++i; }
                } else {
                    arg.append(slashes, L'\\');
                }
            } else if (cmd[i] == L'"') {
                if (quoted && i + 1 < n && cmd[i + 1] == L'"') {  // "" inside quotes
                    arg.push_back(L'"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.push_back(cmd[i++]);
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

}  // namespace qz
