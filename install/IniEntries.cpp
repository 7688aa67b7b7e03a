#include "install/IniEntries.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/ini/IniLines.h"
#include "core/ini/IniTextEdit.h"
#include "core/lists/EntryList.h"
#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordSections.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "install/InstallRecord.h"
#include "platform/FileIO.h"
#include "platform/FreshFiles.h"
#include "platform/TextFile.h"
#include "run/ActionFailure.h"
#include "run/MessagePump.h"
#include "run/RunState.h"

namespace qz {
namespace {

// What the edit of a file did.
struct IniEdit {
    bool written = false;  // false: skipped (the value exists and may not be overwritten)
    std::optional<std::wstring> earlierLine;  // the key's line before, when it was there
};

// The edit of an existing or new file; nullopt when it could not be read or written, or when the
// key's earlier line, to be recorded (`recordEarlier`), would not stay in its record line (a NUL in
// the user's file): the uninstaller could not put it back.
std::optional<IniEdit> EditFile(const std::wstring& path, bool existed, const std::wstring& section,
                                const std::wstring& key, const std::wstring& value, bool overwrite,
                                bool recordEarlier) {
    DecodedText file{std::wstring(), TextEncoding::Ansi};
    if (existed) {
        std::optional<DecodedText> read = ReadTextFile(path);
        if (!read) return std::nullopt;
        file = std::move(*read);
    }
    IniEdit edit{true, IniKeyLineInText(file.text, section, key)};
    if (!overwrite && edit.earlierLine) return IniEdit{};
    if (recordEarlier && edit.earlierLine && !FitsOnOneLine(*edit.earlierLine)) {
        Run().Log.AddLogLine(L"Passed over, the uninstaller could not read the key's earlier line back: " + path);
        return std::nullopt;
    }
    // A read-only file is refused, as the system's own INI writing refuses it.
    if (existed && (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY)) return std::nullopt;
    const std::optional<std::wstring> edited = SetIniValueInText(file.text, section, key, value);
    if (!edited) return std::nullopt;
    // Written beside the file and renamed over it: a failure leaves the file as it was.
    if (ReplaceTextFile(path, {*edited, file.encoding})) return edit;
    return std::nullopt;
}

}  // namespace

void WriteIniEntry(std::wstring_view entry) {
    const std::vector<std::wstring> fields = SplitEntry(entry, kEntrySeparator);
    if (fields.size() != 6) return;
    const std::wstring path = ExpandVariables(fields[0]);
    const std::wstring section = ExpandVariables(fields[1]);
    const std::wstring key = ExpandVariables(fields[2]);
    const std::wstring value = ExpandVariables(fields[3]);
    const bool overwrite = UpperCase(fields[4]) == L"YES";
    const bool record = UpperCase(fields[5]) == L"YES";

    RunState& run = Run();
    const auto reportFailure = [&] {
        ReportFailure(run, L"Error editing INI file: " + path, MessageFailureBox(19, path + L"<#>" + key));
    };
    const bool existed = FileExists(path);
    // Checked before the file is touched: the file's lines, and what the uninstaller reads back.
    // A new file is recorded beside its value: others may write into it since, and the
    // uninstaller then removes only its own values. The run's journal takes the entries whether
    // or not the uninstaller is to; a rollback deletes a file the run created.
    const bool forUninstaller = run.UninstallEnabled && record;
    std::optional<std::wstring> recorded, recordedFile;
    if (forUninstaller) {
        recorded = RecordableEntry(RecordedIniValueText({path, section, key}), path + L" " + section + L" " + key);
        if (!existed) recordedFile = RecordableEntry(RecordedIniFileText(path), path);
    } else {
        recorded = RecordedIniValueText({path, section, key});
    }
    const bool fits = FitsIniLines(section, key, value);
    if (!fits) run.Log.AddLogLine(L"Passed over, its section, key or value would not stay in its line: " + path);
    if (!fits || (forUninstaller && (!recorded || (!existed && !recordedFile)))) {
        reportFailure();
        ProcessMessages();
        return;
    }

    const std::optional<IniEdit> edit = EditFile(path, existed, section, key, value, overwrite, forUninstaller);
    if (!edit) {
        reportFailure();
    } else if (!edit->written) {
        return;
    } else {
        // A rollback deletes a file the run created.
        if (!existed) JournalChange(kRecordFiles, path);
        if (recordedFile) AddToInstallRecord(kRecordIniFiles, *recordedFile);
        if (recorded && edit->earlierLine)
            RecordOverwrittenChange(kRecordIniValues, *recorded, *edit->earlierLine, forUninstaller);
        else if (recorded)
            RecordChange(kRecordIniValues, *recorded, forUninstaller);
    }
    ProcessMessages();
}

}  // namespace qz
