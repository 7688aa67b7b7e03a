// Warnings about the paths a setup writes to ([Files] destinations, [Shortcuts] link files,
// [INI] files) that Windows would take otherwise than they read: ".." out of the folder of the
// variable they start with, device names, alternate data streams, trailing dots and blanks.
#pragma once
#include <string>

#include "builder/ConfigLineIndex.h"
#include "builder/Diagnostics.h"
#include "core/ini/IniDocument.h"

namespace qz::build {

// Entries with the wrong number of fields are left to the field-count check.
void CheckDestinations(const IniDocument& config, const ConfigLineIndex& lines, const std::wstring& configPath,
                       Diagnostics& diagnostics);

}  // namespace qz::build
