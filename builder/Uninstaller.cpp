/*
 * Derives the uninstaller's path from the engine's file name and appends it to the project's files
 * like an ordinary item. False means either that nothing was to be added or that the uninstaller
 * is missing; only the diagnostics tell the two apart.
 */
#include "builder/Uninstaller.h"

#include "core/text/TextRules.h"
#include "platform/FileIO.h"

namespace qz::build {

std::wstring UninstallerBeside(const std::wstring& engine) {
    const std::wstring name = ExtractFileName(engine);
    constexpr std::wstring_view kEngineStem = L"Setup";
    // Case is ignored and the rest of the name is kept: "setup-x64.exe" gives "Uninstall-x64.exe".
    const bool namedSetup = name.size() >= kEngineStem.size() && SameTextAscii(name.substr(0, kEngineStem.size()), kEngineStem);
    return JoinPath(ExtractFileDir(engine), namedSetup ? L"Uninstall" + name.substr(kEngineStem.size()) : L"Uninstall.exe");
}

bool AddUninstaller(Project& project, const std::wstring& uninstaller, Diagnostics& diagnostics) {
    if (!project.config.ReadBool(L"Setup", L"Uninstall", false)) return false;
    // An item marked empty does not count as the project's own uninstaller, even at the same
    // destination.
    for (const FileItem& item : project.files)
        if (!item.empty && SameTextAscii(Trim(item.destination), kUninstallerDestination)) return false;
    const std::optional<uint64_t> size = FileExists(uninstaller) ? SizeOfFile(uninstaller) : std::nullopt;
    if (!size) {
        diagnostics.Error(project.configPath, 0,
                          L"[Setup] Uninstall=1 needs the uninstaller, which is missing: " + uninstaller +
                              L" (ship your own as " + std::wstring(kUninstallerDestination) + L" in [Files])");
        return false;
    }
    FileItem item;
    item.key = L"(uninstaller)";
    item.empty = false;
    item.destination = kUninstallerDestination;
    item.sourceField = uninstaller;
    item.overwrite = L"1";
    item.uninstall = L"-1";
    item.source = uninstaller;
    item.size = *size;
    item.signWithSetup = true;
    project.files.push_back(std::move(item));
    return true;
}

}  // namespace qz::build
