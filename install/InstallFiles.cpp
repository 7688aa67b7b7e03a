#include "install/InstallFiles.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/lists/FileEntry.h"
#include "core/record/RecordSections.h"
#include "core/text/TextRules.h"
#include "core/variables/VariableText.h"
#include "core/zip/FileArchiveDecoder.h"
#include "install/FileProgress.h"
#include "install/InstallRecord.h"
#include "install/PayloadReader.h"
#include "install/ReplacedFiles.h"
#include "platform/Dialogs.h"
#include "platform/FileIO.h"
#include "platform/FreshFiles.h"
#include "run/ActionFailure.h"
#include "run/InstallProgress.h"
#include "run/MessagePump.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"
#include "system/FileVersion.h"

namespace qz {
namespace {

// The archive is read in blocks of 2048 bytes as far as the progress bar and Cancel are
// concerned, but from the disk in the payload reader's large pieces: a system call per 2048
// bytes, or even per file, would cost more than the copying.
constexpr uint64_t kBlockSize = 2048;

// Under Wine every look at the message queue is a round trip to the server, which would cost
// more than the file phase itself if done after every block and every file; the queue is
// looked at when this much time has passed since the last look, which keeps the page just as
// live.
constexpr ULONGLONG kPumpIntervalMs = 10;

constexpr wchar_t kCopyFailedText[] = L"Error creating file:<#>%s<#><#>Access is denied.";
constexpr wchar_t kCopyName[] = L"qzfile.dat";

class ThrottledPump {
public:
    void IfDue() {
        const ULONGLONG now = GetTickCount64();
        if (now - last_ >= kPumpIntervalMs) {
            last_ = now;
            ProcessMessages();
        }
    }

private:
    ULONGLONG last_ = GetTickCount64();
};

int AskAbortRetryIgnore(const std::wstring& text) {
    return Prompts().ShowMessage(text, L"Setup", MB_ABORTRETRYIGNORE | MB_ICONERROR | MB_DEFBUTTON2);
}

bool IsLibrary(const std::wstring& path) {
    const std::wstring upper = UpperCase(path);
    return upper.ends_with(L".DLL") || upper.ends_with(L".OCX");
}

// A file being written that is deleted again unless it was completed.
class PartialFile {
public:
    PartialFile() = default;
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    ~PartialFile() { Discard(); }

    // Creates the file under a new name beside `destination` (CreateFileBeside): its path, or
    // nullopt when none could be created.
    std::optional<std::wstring> CreateBeside(const std::wstring& destination) {
        std::optional<std::wstring> path = CreateFileBeside(destination, file_);
        path_ = path.value_or(std::wstring());
        return path;
    }
    bool Write(const char* data, size_t size) { return file_.Write(data, size); }
    // Closes the file and keeps it; false when the last writes could not be completed.
    bool Complete() {
        const bool ok = file_.Close();
        if (ok) path_.clear();
        return ok;
    }
    void Discard() {
        // Best-effort cleanup of a partial file.
        (void)file_.Close();
        if (!path_.empty()) (void)DeleteFileAt(std::exchange(path_, std::wstring()));
    }

private:
    OutFile file_;
    std::wstring path_;
};

// A name beside `destination` for the new file until it is complete and verified: on the same
// volume, so that putting it in place is a rename that cannot run out of space half-way, and a
// run that is killed never leaves a truncated file under the installed name.
bool CreateBeside(const std::wstring& destination, PartialFile& file, std::wstring& path) {
    const std::optional<std::wstring> created = file.CreateBeside(destination);
    path = created.value_or(std::wstring());
    return created.has_value();
}

enum class EntryEnd { Next, EndProcedure, Abort };

enum class CopyResult {
    Done,
    PayloadUnreadable,  // reading the setup file or writing "qzfile.dat" failed
    TargetUnwritable,   // the unpacked file cannot be written where it goes
    Damaged,            // the archive is no readable archive of one whole entry
    Aborted,            // Cancel confirmed during the copy
};

class FilePhase {
public:
    explicit FilePhase(int total) : payload_(Run().ExePath), total_(total) {}
    EntryEnd Install(int index);

private:
    struct Entry {
        FileEntry fields;
        std::wstring destination;  // expanded
        int index = 0;
    };

    EntryEnd Skip(const Entry& entry, bool cancelOthers);
    EntryEnd PassOver(const Entry& entry);
    bool CreateFolders(const Entry& entry);
    CopyResult Unpack(const Entry& entry, PartialFile& target, bool keepCopy);
    std::optional<EntryEnd> MoveIntoPlace(const Entry& entry, const std::wstring& staged, int mode,
                                          bool deleteFirst);
    bool ReplacedAtRestart(const Entry& entry, const std::wstring& staged);
    void ShowPosition(const Entry& entry, uint64_t copied);

    PayloadReader payload_;
    int total_;
    std::wstring knownFolder_;  // a folder this phase found or made, so it exists
    int overwriteForAll_ = 0;  // 0 none, 1 Yes to All, 3 No to All
    int shownPosition_ = -1;
    ThrottledPump pump_;
};

EntryEnd FilePhase::Skip(const Entry& entry, bool cancelOthers) {
    Run().ArchiveOffset += entry.fields.archiveSize;
    if (cancelOthers) CancelOtherEntriesFor(entry.destination);
    return EntryEnd::Next;
}

EntryEnd FilePhase::PassOver(const Entry& entry) {
    Run().ErrorsOccurred = true;
    return Skip(entry, true);
}

void FilePhase::ShowPosition(const Entry& entry, uint64_t copied) {
    const int position = FileProgressPosition(entry.index, total_, copied, entry.fields.archiveSize);
    if (position == shownPosition_) return;
    shownPosition_ = position;
    ShowInstallPosition(position);
}

bool FilePhase::CreateFolders(const Entry& entry) {
    RunState& run = Run();
    // A folder that exists has all its parents: the usual case needs one look, or none when
    // the file goes where the one before went.
    const std::wstring parent = ParentFolderOf(entry.destination);
    if (parent.empty() || parent == knownFolder_) return true;
    if (DirectoryExists(parent)) {
        knownFolder_ = parent;
        return true;
    }
    const std::optional<std::wstring> failed = CreateMissingFolders(entry.destination, [&](const std::wstring& folder) {
        RecordPathChange(kRecordFolders, folder, entry.fields.uninstall);
    });
    if (failed) {
        ReportFailure(run, L"Error creating folder: " + *failed, MessageFailureBox(13, *failed));
        return false;
    }
    knownFolder_ = parent;
    return true;
}

CopyResult FilePhase::Unpack(const Entry& entry, PartialFile& target, bool keepCopy) {
    RunState& run = Run();
    const uint64_t offset = run.ArchiveOffset;
    const uint64_t size = entry.fields.archiveSize;
    pump_.IfDue();

    // "qzfile.dat": the archive as copied, which the newer-file test reads its date from.
    OutFile copy;
    if (keepCopy && !copy.Create(JoinPath(run.SetupTempDir, kCopyName))) return CopyResult::PayloadUnreadable;

    bool writeFailed = false;
    FileArchiveDecoder decoder([&](const char* data, size_t n) {
        if (target.Write(data, n)) return true;
        writeFailed = true;
        return false;
    });
    // The archive's start first, so that a small archive's end record is read with it.
    if (!payload_.Read(offset, static_cast<size_t>(std::min<uint64_t>(size, PayloadReader::kWindowSize))))
        return CopyResult::PayloadUnreadable;
    const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(size, FileArchiveDecoder::kTailSize));
    std::optional<std::string_view> tail = payload_.ReadAside(offset + size - tailSize, tailSize);
    if (!tail) return CopyResult::PayloadUnreadable;
    // A short tail: the setup file ends inside the archive.
    if (tail->size() != tailSize || !decoder.Begin(*tail, size)) return CopyResult::Damaged;

    uint64_t copied = 0;
    bool shortRead = false;
    while (copied < size && !shortRead) {
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>(PayloadReader::kWindowSize, size - copied));
        std::optional<std::string_view> piece = payload_.Read(offset + copied, want);
        if (!piece) return CopyResult::PayloadUnreadable;
        shortRead = piece->size() < want;
        if (keepCopy && !copy.Write(piece->data(), piece->size())) return CopyResult::PayloadUnreadable;
        if (!decoder.Feed(piece->data(), piece->size()))
            return writeFailed ? CopyResult::TargetUnwritable : CopyResult::Damaged;
        // The page and Cancel see the piece as the 2048-byte blocks it is made of.
        for (uint64_t done = 0; done < piece->size();) {
            done = std::min<uint64_t>(done + kBlockSize, piece->size());
            ShowPosition(entry, copied + done);
            pump_.IfDue();
            if (run.AbortRequested) return CopyResult::Aborted;
        }
        copied += piece->size();
    }
    if (keepCopy && !copy.Close()) return CopyResult::PayloadUnreadable;
    pump_.IfDue();
    if (shortRead || !decoder.Finish())
        return writeFailed ? CopyResult::TargetUnwritable : CopyResult::Damaged;
    return CopyResult::Done;
}

// Puts the new file written beside the destination (`staged`) in place; nullopt once it is
// there, else how the entry ended.
std::optional<EntryEnd> FilePhase::MoveIntoPlace(const Entry& entry, const std::wstring& staged,
                                                 int mode, bool deleteFirst) {
    RunState& run = Run();
    const std::wstring& destination = entry.destination;
    if (mode == kOverwriteIfNewer && !deleteFirst && FileExists(destination) &&
        !IsNewerFile(staged, destination, Run().SetupTempDir)) {
        (void)DeleteFileAt(staged);  // best-effort cleanup: the new file is not wanted
        return Skip(entry, true);
    }

    for (;;) {
        // Put aside only now that the new file is complete, so that a failed write never costs
        // the installed file; kept until the run ends well, for a rollback to put back. A file in
        // use stays (a running program's image could be renamed): the move then fails and shows.
        const bool cleared = !FileExists(destination) || (!FileInUse(destination) && MoveAsideForReplacement(destination));
        if (cleared && ReplaceFileWith(staged, destination)) return std::nullopt;
        pump_.IfDue();
        if (ReplacedAtRestart(entry, staged)) return std::nullopt;
        run.Log.AddLogLine(L"Error file: " + destination);
        switch (AskAbortRetryIgnore(FormattedLanguageText(L"Messages", 14, destination))) {
            case IDABORT:
                (void)DeleteFileAt(staged);  // best-effort cleanup: a failure showed at the move
                return EntryEnd::Abort;
            case IDRETRY:
                continue;
            default:
                (void)DeleteFileAt(staged);  // best-effort cleanup: a failure showed at the move
                return PassOver(entry);
        }
    }
}

// A destination that a program holds open, in a silent run or a library's, is replaced when
// Windows restarts: the new file stays beside it until then. Nothing of the file that is there
// runs now, its registrations included, since that file is not the setup's own. False when the
// destination is not in use or the replacement cannot be marked (no rights).
bool FilePhase::ReplacedAtRestart(const Entry& entry, const std::wstring& staged) {
    RunState& run = Run();
    const std::wstring& destination = entry.destination;
    if (!(run.SilentMode || IsLibrary(destination)) || !FileInUse(destination)) return false;
    if (!ReplaceFileAtRestart(staged, destination)) return false;
    run.Log.AddLogLine(L"File in use, replaced when Windows restarts: " + destination);
    run.RestartNeeded = true;
    CancelOtherEntriesFor(destination);
    // Should the product be removed before the restart, the new file goes with it.
    RecordPathChange(kRecordFiles, staged, entry.fields.uninstall);
    return true;
}

EntryEnd FilePhase::Install(int index) {
    RunState& run = Run();
    const std::wstring value = run.SetupConfig.ReadString(L"Files", std::to_wstring(index));
    ParsedFileEntry parsed = ParseFileEntry(value, run.PerUserInstall && !run.IsAdmin);
    switch (parsed.status) {
        case FileEntryStatus::Empty: return EntryEnd::Next;
        case FileEntryStatus::WrongFieldCount: return EntryEnd::EndProcedure;
        case FileEntryStatus::Corrupt:
            // No caption: the system's own for an error box.
            if (!run.SilentMode) Prompts().ShowMessage(L"The setup file is corrupted.", kSystemCaption, MB_OK | MB_ICONERROR);
            return EntryEnd::Abort;
        case FileEntryStatus::Ok: break;
    }
    Entry entry{parsed.entry, ExpandVariables(parsed.entry.destination), index};
    const std::wstring& destination = entry.destination;
    ShowInstallFile(ShortenPathForDisplay(destination));
    // A file the uninstaller could not name is passed over before anything of it is written.
    if (run.UninstallEnabled && entry.fields.uninstall && !RecordableWithFolders(destination)) return PassOver(entry);

    // What to do with a file that is there. Putting it aside waits until the new file is written
    // beside it, so that a failed write never costs the installed file.
    int mode = entry.fields.overwriteMode;
    bool deleteFirst = false;
    if (FileExists(destination)) {
        if (run.SilentMode && mode == kOverwriteAsk) mode = kOverwriteAlways;
        if (overwriteForAll_ == 0 && mode == kOverwriteAsk) {
            const std::wstring question = FormattedLanguageText(L"Messages", 12, destination);
            switch (Prompts().AskOverwrite(question, L"Setup")) {
                case OverwriteAnswer::Yes: mode = kOverwriteAlways; break;
                case OverwriteAnswer::No: mode = kOverwriteNever; break;
                case OverwriteAnswer::YesToAll: mode = kOverwriteAlways, overwriteForAll_ = 1; break;
                case OverwriteAnswer::NoToAll: mode = kOverwriteNever, overwriteForAll_ = 3; break;
                case OverwriteAnswer::Closed:
                    // Closing the question means closing the wizard: the user is asked whether
                    // to abort; if not, the file is passed by and its registrations stay.
                    if (Prompts().ConfirmAbortInstallation()) return EntryEnd::Abort;
                    return Skip(entry, false);
            }
        }
        if (mode == kOverwriteNever || overwriteForAll_ == 3) return Skip(entry, true);
        deleteFirst = mode == kOverwriteAlways || overwriteForAll_ == 1;
    }

    if (!CreateFolders(entry)) return EntryEnd::Abort;

    // Every file is written beside its destination and renamed into place once complete.
    for (;;) {
        PartialFile target;
        std::wstring staged;
        const bool keepCopy = mode == kOverwriteIfNewer && FileExists(destination);
        CopyResult result =
            CreateBeside(destination, target, staged) ? Unpack(entry, target, keepCopy) : CopyResult::TargetUnwritable;
        if (result == CopyResult::Done && !target.Complete()) result = CopyResult::TargetUnwritable;
        if (result == CopyResult::Done) {
            if (std::optional<EntryEnd> end = MoveIntoPlace(entry, staged, mode, deleteFirst)) return *end;
            break;
        }
        target.Discard();
        if (result == CopyResult::Aborted) return EntryEnd::Abort;
        std::wstring text;
        if (result == CopyResult::PayloadUnreadable) {
            const std::wstring copyPath = JoinPath(run.SetupTempDir, kCopyName);
            run.Log.AddLogLine(L"Error file: " + copyPath);
            text = FormatAndExpand(kCopyFailedText, copyPath);
        } else {
            run.Log.AddLogLine(L"Error file: " + destination);
            text = FormattedLanguageText(L"Messages", 14, destination);
        }
        switch (AskAbortRetryIgnore(text)) {
            case IDABORT: return EntryEnd::Abort;
            case IDRETRY: continue;
            default: return PassOver(entry);
        }
    }

    run.ArchiveOffset += entry.fields.archiveSize;
    pump_.IfDue();
    RecordPathChange(kRecordFiles, destination, entry.fields.uninstall);
    return EntryEnd::Next;
}

}  // namespace

void CancelOtherEntriesFor(const std::wstring& path) {
    IniDocument& config = Run().SetupConfig;
    const std::wstring upperPath = UpperCase(path);
    for (const std::wstring& key : config.Keys(L"Others")) {
        const std::wstring entry = UpperCase(ExpandVariables(config.ReadString(L"Others", key)));
        if (entry.find(upperPath) != std::wstring::npos) (void)config.WriteString(L"Others", key, L"");  // an existing key, blank: fits
    }
}

bool InstallFiles() {
    RunState& run = Run();
    const int total = run.SetupConfig.ReadInteger(L"Setup", L"TotalFiles", 0);
    EntryEnd end = EntryEnd::Next;
    {
        FilePhase phase(total);
        for (int i = 0; i < total && end == EntryEnd::Next; ++i) end = phase.Install(i);
    }
    // The payload reader is closed and every partial file gone before the run may end.
    if (end == EntryEnd::Abort) AbortInstallation();
    ProcessMessages();
    return end != EntryEnd::EndProcedure;
}

}  // namespace qz
