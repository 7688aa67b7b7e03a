/*
 * Turns the record's header into INI values and back. Header texts have their line breaks folded
 * into a marker and expanded again on reading, while the [General] fields are written key by key
 * with refusals collected, then read with a default for each flag. Writer and reader share the key
 * constants, so a new field needs a line in both.
 */
#include "core/record/RecordHeader.h"

#include "core/ini/IniDocument.h"
#include "core/ini/IniLines.h"
#include "core/record/RecordSections.h"

namespace qz {
namespace {

constexpr std::wstring_view kRecordLineBreak = L"%n";

const wchar_t* Flag(bool on) { return on ? L"1" : L"0"; }

}  // namespace

std::wstring RecordHeaderText(std::wstring_view text) { return OnOneLine(text, kRecordLineBreak); }

std::wstring ParseRecordHeaderText(std::wstring_view value) {
    std::wstring text(value);
    // The search resumes after the CR LF just put in, which is as long as the marker: in "a%nb"
    // the match is at 1 and the next search starts at 3, on "b".
    for (size_t at = text.find(kRecordLineBreak); at != std::wstring::npos; at = text.find(kRecordLineBreak, at + 2))
        text.replace(at, kRecordLineBreak.size(), L"\r\n");
    return text;
}

std::vector<std::wstring> WriteRecordGeneral(IniDocument& record, const RecordGeneral& general) {
    std::vector<std::wstring> refused;
    // A refusal is only noted, so the keys after it are still tried.
    auto write = [&](std::wstring_view key, std::wstring_view value) {
        if (!record.WriteString(kRecordGeneral, key, value))
            refused.push_back(std::wstring(key) + L"=" + std::wstring(value));
    };
    write(kGeneralAppName, general.appName);
    write(kGeneralAppVersion, general.appVersion);
    write(kGeneralGuid, general.guid);
    write(kGeneralAdmin, Flag(general.admin));
    write(kGeneralX64, Flag(general.x64));
    write(kGeneralInstallDir, general.installDir);
    // Skipping an empty value leaves an earlier MainExecutable in a continued record.
    if (!general.mainExecutable.empty()) write(kGeneralMainExecutable, general.mainExecutable);
    if (general.programGroupDir) write(kGeneralProgramGroupDir, *general.programGroupDir);
    if (general.uninstallKeys) {
        write(kGeneralUninstallUrl, general.uninstallUrl);
        write(kGeneralUninstallForce, Flag(general.uninstallForce));
        write(kGeneralUninstallRestart, Flag(general.uninstallRestart));
        write(kGeneralSilentMode, Flag(general.silentMode));
    }
    if (general.updateUrl) write(kGeneralUpdateUrl, *general.updateUrl);
    return refused;
}

RecordGeneral ReadRecordGeneral(const IniDocument& record) {
    auto text = [&](std::wstring_view key) { return record.ReadString(kRecordGeneral, key); };
    auto flag = [&](std::wstring_view key, bool def) { return record.ReadBool(kRecordGeneral, key, def); };
    RecordGeneral general;
    general.appName = text(kGeneralAppName);
    general.appVersion = text(kGeneralAppVersion);
    general.guid = text(kGeneralGuid);
    general.admin = flag(kGeneralAdmin, true);
    general.x64 = flag(kGeneralX64, false);
    general.installDir = text(kGeneralInstallDir);
    general.mainExecutable = text(kGeneralMainExecutable);
    // Find keeps a missing key (nullopt) apart from one that is present but empty.
    general.programGroupDir = record.Find(kRecordGeneral, kGeneralProgramGroupDir);
    // Presence counts, not the value: "UninstallForce=0" alone sets uninstallKeys, as the writer
    // stores switched-off flags too.
    for (const std::wstring_view key : {kGeneralUninstallUrl, kGeneralUninstallForce, kGeneralUninstallRestart, kGeneralSilentMode})
        general.uninstallKeys = general.uninstallKeys || record.KeyExists(kRecordGeneral, key);
    general.uninstallUrl = text(kGeneralUninstallUrl);
    general.uninstallForce = flag(kGeneralUninstallForce, false);
    general.uninstallRestart = flag(kGeneralUninstallRestart, false);
    general.silentMode = flag(kGeneralSilentMode, false);
    general.updateUrl = record.Find(kRecordGeneral, kGeneralUpdateUrl);
    return general;
}

}  // namespace qz
