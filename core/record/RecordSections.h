// The install record's file, its sections and its [General] keys: one name for each, shared by
// the installation that writes them and the uninstaller that reads them.
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace qz {

inline constexpr std::wstring_view kRecordName = L"Uninstall.ini";  // in the installation folder

// What the uninstaller takes back, one section for each kind of entry.
inline constexpr std::wstring_view kRecordFiles = L"Files";
inline constexpr std::wstring_view kRecordFolders = L"Folders";
inline constexpr std::wstring_view kRecordRegistryKeys = L"RegistryKeys";
inline constexpr std::wstring_view kRecordRegistryValues = L"RegistryValues";
inline constexpr std::wstring_view kRecordIniValues = L"INIValues";
inline constexpr std::wstring_view kRecordEnvironment = L"Environment";
inline constexpr std::wstring_view kRecordFonts = L"Fonts";
inline constexpr std::wstring_view kRecordActiveX = L"ActiveX";
inline constexpr std::wstring_view kRecordTypeLibraries = L"TypeLibrary";
inline constexpr std::wstring_view kRecordScreenSaver = L"ScreenSaver";
inline constexpr std::wstring_view kRecordWallpaper = L"Wallpaper";
inline constexpr std::wstring_view kRecordExecBefore = L"ExecBeforeUninstall";
inline constexpr std::wstring_view kRecordExecAfter = L"ExecAfterUninstall";

// What the installation created only on its way to an entry's own: the registry keys above an
// entry's key, deleted only when nothing is left in them; the INI files it created, deleted only
// when nothing but its own values (listed under "INIValues") was in them. Records of earlier
// versions lack them: there every created key is under "RegistryKeys", every new INI file under
// "Files", both deleted whole.
inline constexpr std::wstring_view kRecordRegistryParentKeys = L"RegistryParentKeys";
inline constexpr std::wstring_view kRecordIniFiles = L"INIFiles";

// The sections whose keys are numbered by a counter (names compared with regard to case).
inline constexpr std::array<std::wstring_view, 5> kNumberedRecordSections = {
    kRecordFiles, kRecordFolders, kRecordRegistryKeys, kRecordRegistryValues, kRecordIniValues};

// The companions of "RegistryValues" and "INIValues" for a value that the installation wrote over
// earlier data: that data, under the key of the value's entry, so that the uninstaller puts it
// back instead of deleting the value. Readers that do not know these sections pass them over.
inline constexpr std::wstring_view kEarlierRegistryValues = L"RegistryValuesEarlier";
inline constexpr std::wstring_view kEarlierIniValues = L"INIValuesEarlier";

// The companion of `section`; nullopt for a section without one.
constexpr std::optional<std::wstring_view> EarlierSectionOf(std::wstring_view section) {
    if (section == kRecordRegistryValues) return kEarlierRegistryValues;
    if (section == kRecordIniValues) return kEarlierIniValues;
    return std::nullopt;
}

// The header: the uninstaller's texts, the updater's, and the installation the record belongs to.
inline constexpr std::wstring_view kRecordMessages = L"Messages";
inline constexpr std::wstring_view kRecordUpdater = L"Updater";
inline constexpr std::wstring_view kRecordGeneral = L"General";

// The keys of [General].
inline constexpr std::wstring_view kGeneralAppName = L"AppName";
inline constexpr std::wstring_view kGeneralAppVersion = L"AppVersion";
inline constexpr std::wstring_view kGeneralGuid = L"GUID";
inline constexpr std::wstring_view kGeneralAdmin = L"Admin";
inline constexpr std::wstring_view kGeneralX64 = L"x64";
inline constexpr std::wstring_view kGeneralInstallDir = L"InstallDir";
inline constexpr std::wstring_view kGeneralMainExecutable = L"MainExecutable";
inline constexpr std::wstring_view kGeneralProgramGroupDir = L"ProgramGroupDir";
inline constexpr std::wstring_view kGeneralUninstallUrl = L"UninstallURL";
inline constexpr std::wstring_view kGeneralUninstallForce = L"UninstallForce";
inline constexpr std::wstring_view kGeneralUninstallRestart = L"UninstallRestart";
inline constexpr std::wstring_view kGeneralSilentMode = L"SilentMode";
inline constexpr std::wstring_view kGeneralUpdateUrl = L"UpdateURL";

}  // namespace qz
