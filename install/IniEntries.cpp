#include "install/IniEntries.h"

#include <windows.h>

#include <string>
#include <vector>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/ini/IniDocument.h"
#include "core/ini/IniTextEdit.h"
#include "core/lists/EntryList.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "install/InstallRecord.h"
#include "platform/FileIO.h"
#include "run/MessagePump.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"

namespace qz {
namespace {

// The edit of an existing or new file; false when it could not be read or written.
bool EditFile(const std::wstring& path, bool existed, const std::wstring& section, const std::wstring& key,
              const std::wstring& value, bool overwrite, bool& skipped) {
    DecodedText file{std::wstring(), TextEncoding::Ansi};
    if (existed) {
        const std::optional<std::string> bytes = ReadWholeFile(path);
        if (!bytes) return false;
        file = DecodeText(*bytes, TextEncoding::Ansi);
    }
    if (!overwrite && IniDocument::Parse(file.text).KeyExists(section, key)) {
        skipped = true;
        return true;
    }
    // A read-only file is refused, as the system's own INI writing refuses it.
    if (existed && (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY)) return false;
    const std::wstring partial = path + L".qztmp";
    const std::string bytes = EncodeText(SetIniValueInText(file.text, section, key, value), file.encoding);
    if (WriteWholeFile(partial, bytes) && ReplaceFileWith(partial, path)) return true;
    DeleteFileAt(partial);
    return false;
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
    const bool existed = FileExists(path);
    bool skipped = false;
    if (!EditFile(path, existed, section, key, value, overwrite, skipped)) {
        run.Log.AddLogLine(L"Error editing INI file: " + path);
        if (!run.SilentMode)
            Prompts().ShowMessage(FormattedLanguageText(L"Messages", 19, path + L"<#>" + key), L"Setup",
                                  MB_OK | MB_ICONERROR);
        run.ErrorsOccurred = true;
    } else if (skipped) {
        return;
    } else if (run.UninstallEnabled && record) {
        if (existed)
            AddToInstallRecord(L"INIValues", path + L"*?" + section + L"*?" + key);
        else
            AddToInstallRecord(L"Files", path);
    }
    ProcessMessages();
}

}  // namespace qz
