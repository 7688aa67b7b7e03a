// The checks of the machine before the first page: a 64-bit Windows, an allowed Windows
// version, administrative rights, an internet connection, the custom prerequisites, an
// application that must be closed, and minimum versions of six runtimes (offered for
// installation while they fall short). A requirement that is not met ends the run with
// exit code 5.
#pragma once
#include <string>
#include <string_view>

namespace qz {

// Runs every check in its order; returns when all are met, else ends the run (AbortSetup).
void CheckRequirements();

// Whether `installed` is at least `required`, both read as a major number and the first digit
// of the minor one ("11.0.9600.17420" as 11.0); the Reader names "X (10.0)" to "XIII (13.0)"
// stand for their numbers. An empty or unreadable installed version satisfies nothing.
bool IsVersionAtLeast(std::wstring_view installed, std::wstring_view required);

// The list of allowed Windows versions of message 3 ("XP, 7"); empty when none is allowed.
std::wstring AllowedWindowsList();

}  // namespace qz
