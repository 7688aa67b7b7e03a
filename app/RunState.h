// The state of one run: the flags and values set at start-up and read by every other part,
// the configuration and language documents and the log. One instance per process, reachable
// through Run(), so that tests can set it up without a window.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/IniDocument.h"
#include "config/SetupLog.h"
#include "install/InstallRecordDocument.h"
#include "ui/WizardFields.h"

namespace qz {

inline constexpr int kPageCount = 10;  // wizard pages 1 to 10

class TForm1;
class InstallProgress;

struct RunState {
    // Where the run is.
    std::wstring ExePath;       // full path of the setup executable
    std::vector<std::wstring> Args;  // command-line arguments after the program
    std::wstring TempDir;       // the user's temporary folder, without trailing backslash
    std::wstring SetupTempDir;  // TempDir + "\QZTMP" + three digits
    // False until this run has created SetupTempDir: a folder of that name left by another
    // run (or in use by one) is never cleaned up by this one.
    bool SetupTempDirCreated = false;

    // Run flags.
    bool FirstActivation = true;
    bool SilentMode = false;
    bool LogEnabled = false;
    bool Setup64Bit = false;
    bool UninstallEnabled = false;
    bool IsAdmin = false;
    bool PerUserInstall = false;
    std::array<bool, kPageCount + 1> PageEnabled{};  // index = page number

    // Values.
    std::wstring AppNameVersion;
    std::wstring MainExecutable;
    std::wstring LastExitCode = L"0";
    int32_t ArchiveOffset = 0;
    std::wstring CustomFontFile;  // the shipped "*.ttf" in SetupTempDir, empty when none

    // What the system probes found.
    std::wstring WindowsName;
    std::wstring WindowsVersion;
    std::wstring RegisteredOwner;
    std::wstring RegisteredOrganization;

    IniDocument SetupConfig;
    IniDocument LanguageStrings;
    // The installation.
    bool ErrorsOccurred = false;   // an action passed over a failure
    bool AbortRequested = false;   // the user confirmed Cancel on the installing page
    InstallRecordDocument InstallRecord;  // the uninstaller's record, with its RecordCounters

    // "<name>?value" per evaluated [Variables] entry, in evaluation order.
    std::vector<std::wstring> UserVariables;
    SetupLog Log;

    // The wizard's fields: the form, or a stand-in in tests. Never null once the run starts.
    WizardFields* Fields = nullptr;
    // The form itself; null in tests that run without a window.
    TForm1* Form = nullptr;
    // The installing page's labels and progress bar (install/InstallProgress.h); null when none.
    InstallProgress* Progress = nullptr;
};

RunState& Run();

// Which wizard pages are shown: the language page with more than one language, the installing
// page always, the others by their [Setup] Dialog* keys.
void SetPageEnabled(RunState& run, size_t languageCount);

// `PerUserInstall` from [Setup] InstallLevel: 0 always, 2 when the user is no administrator.
bool PerUserFromInstallLevel(int32_t installLevel, bool isAdmin);

}  // namespace qz
