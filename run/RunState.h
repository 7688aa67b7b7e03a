// The state of one run: the flags and values set at start-up and read by every other part,
// the configuration and language documents and the log. One instance per process, reachable
// through Run(), so that tests can set it up without a window. The user interface is reached
// only through the interfaces it holds (fields, progress, prompts).
#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"
#include "core/versions/Calendar.h"
#include "core/record/InstallRecordDocument.h"
#include "run/SetupLog.h"
#include "run/WizardFields.h"
#include "run/WizardLook.h"

namespace qz {

inline constexpr int kPageCount = 10;  // wizard pages 1 to 10

class InstallProgress;
class UserPrompts;

struct RunState {
    // Where the run is.
    std::wstring ExePath;       // full path of the setup executable
    std::vector<std::wstring> Args;  // command-line arguments after the program
    std::wstring TempDir;       // the user's temporary folder, without trailing backslash
    // TempDir + "\QZTMP" + three digits (more where those are taken): the folder this run
    // created itself, empty until then.
    std::wstring SetupTempDir;
    // False until this run has created SetupTempDir: a folder that another run left (or uses)
    // is never cleaned up by this one.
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
    // The data archive the user located at start-up in place of a missing "data.zip".
    std::wstring ChosenDataArchive;
    // Where the current file archive starts in the setup file: [Setup] EngineSize at start-up,
    // then the sum of the archives passed. 64 bits, so a payload beyond 2 GiB is read right.
    uint64_t ArchiveOffset = 0;
    std::wstring CustomFontFile;  // the shipped "*.ttf" in SetupTempDir, empty when none

    // What the system probes found.
    std::wstring WindowsName;
    std::wstring WindowsVersion;
    std::wstring RegisteredOwner;
    std::wstring RegisteredOrganization;

    IniDocument SetupConfig;
    IniDocument LanguageStrings;
    // The languages the setup brings (the names before "qz.lng", in listing order) and the
    // one in use; -1 for none.
    std::vector<std::wstring> Languages;
    int LanguageIndex = -1;
    WizardLook Look;

    // The installation.
    bool ErrorsOccurred = false;   // an action passed over a failure
    bool AbortRequested = false;   // the user confirmed Cancel on the installing page
    bool RestartNeeded = false;    // a file goes into place when Windows restarts
    InstallRecordDocument InstallRecord;  // the uninstaller's record, with its RecordCounters
    // Every change of this run, recorded for the uninstaller or not, and the files it replaced
    // (core/record/RunJournal.h): what a rollback takes back.
    InstallRecordDocument InstallJournal;

    // "<name>?value" per evaluated [Variables] entry, in evaluation order.
    std::vector<std::wstring> UserVariables;
    SetupLog Log;

    // The local time now; the system clock when empty (tests set their own).
    std::function<CivilTime()> Clock;

    // Whether the machine reaches the internet; HasInternetConnection when empty (tests set
    // their own, so that no test ever touches the network).
    std::function<bool()> InternetCheck;

    // Restarts the computer at the end of the run; RebootSystem when empty (tests set their
    // own, so that no test ever restarts the machine or ends the processes of its Wine prefix).
    std::function<void()> RequestRestart;

    // The pause that begins every cycle of the requirement and prerequisite checks, so that an
    // installer that has just ended can settle; tests shorten it.
    std::chrono::milliseconds CheckCycleDelay{500};

    // A run that ended inside a window message: the exit code, for the code outside to end
    // the run with once the message has been handled.
    std::optional<uint32_t> PendingEnd;

    // The user interface. Fields is never null once the run starts; Progress is null when no
    // installing page shows the installation; Prompts null means boxes without owner window.
    WizardFields* Fields = nullptr;
    InstallProgress* Progress = nullptr;
    UserPrompts* Prompts = nullptr;
};

RunState& Run();

// The name of the language in use, empty when none.
std::wstring CurrentLanguageName(const RunState& run);

// Which wizard pages are shown: the language page with more than one language, the installing
// page always, the others by their [Setup] Dialog* keys.
void SetPageEnabled(RunState& run);

// `PerUserInstall` from [Setup] InstallLevel: 0 always, 2 when the user is no administrator.
bool PerUserFromInstallLevel(int32_t installLevel, bool isAdmin);

// The configuration, language and user variables released, as every end of a run does.
void ReleaseRunDocuments(RunState& run);

}  // namespace qz
