// The fields of a [Commands] entry: a program the setup runs, or records for the uninstaller.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qz {

// program*?parameters*?window*?timing*?wait*?platform*?run as administrator: program and
// parameters as written, the others upper-cased.
struct CommandEntry {
    std::wstring program, parameters, window, timing, wait, platform, runAsAdministrator;
};
// Nullopt unless the entry has exactly seven fields.
[[nodiscard]] std::optional<CommandEntry> ParseCommandEntry(std::wstring_view entry);

}  // namespace qz
