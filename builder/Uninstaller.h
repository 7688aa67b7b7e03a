// The uninstaller that qzbuild adds to a setup whose installation keeps an install record, so
// that the Add/Remove Programs entry always names a program that exists.
#pragma once
#include <string>
#include <string_view>

#include "builder/Diagnostics.h"
#include "builder/Project.h"

namespace qz::build {

// Where the engine's Add/Remove Programs entry expects the uninstaller.
inline constexpr std::wstring_view kUninstallerDestination = L"<InstallDir>\\Uninstall.exe";

// The uninstaller that matches `engine` (the same architecture): beside it, named as the engine
// with its leading "Setup" replaced by "Uninstall" ("Setup-x64.exe" gives "Uninstall-x64.exe");
// "Uninstall.exe" beside it for an engine of another name.
std::wstring UninstallerBeside(const std::wstring& engine);

// With [Setup] Uninstall=1 and no [Files] entry of its own at kUninstallerDestination: appends
// `uninstaller` there (always replaced, removed by the uninstallation; signed with the setup)
// and returns true. A missing uninstaller is an error.
bool AddUninstaller(Project& project, const std::wstring& uninstaller, Diagnostics& diagnostics);

}  // namespace qz::build
