// The checks of the machine before the first page: a 64-bit Windows, an allowed Windows
// version, administrative rights, an internet connection, the custom prerequisites, an
// application that must be closed, and minimum versions of six runtimes (offered for
// installation while they fall short). A requirement that is not met ends the run with
// exit code 5.
#pragma once
#include <string>
#include <string_view>

#include "core/ini/IniDocument.h"
#include "core/versions/RuntimeVersion.h"

namespace qz {

struct RunState;

// Runs every check in its order; returns when all are met, else ends the run (AbortSetup).
void CheckRequirements(RunState& run);

// The list of allowed Windows versions of message 3 ("XP, 7") in the [Setup] section of
// `config`; empty when none is allowed.
[[nodiscard]] std::wstring AllowedWindowsList(const IniDocument& config);

}  // namespace qz
