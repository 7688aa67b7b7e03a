// The texts of the install record's entries, as the installation writes them and the
// uninstaller reads them back: each kind's writer beside its reader. A writer returns nullopt
// for what the record could not give back as it was written; the action is then passed over
// before it is done.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lists/RegistryNames.h"

namespace qz {

class IniDocument;

// An earlier registry value: its type (REG_SZ, REG_DWORD, ...) and its bytes as stored.
struct EarlierRegistryData {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    bool operator==(const EarlierRegistryData&) const = default;
};

// "type*?hex": the type in decimal, the bytes as pairs of hexadecimal digits (any data, line
// breaks and all, fits on the record's line).
std::wstring EarlierRegistryDataText(const EarlierRegistryData& earlier);
// Nullopt for a text not of that form.
std::optional<EarlierRegistryData> ParseEarlierRegistryData(std::wstring_view text);

// The record entry of `fields` joined by "*?", as the uninstaller splits it again; nullopt when it
// would not read back as these fields: a field that does not fit on one line, or holds "*?" (an
// [Environments] name "PATH*?x" would be read back as "PATH"), or an entry whose line would
// not hold it (RecordLineHolds: a blank at its start or end, which reading the line trims). An action that needs such an entry
// is passed over before it is done, so that the uninstaller can take back whatever was done.
std::optional<std::wstring> RecordEntryOf(std::initializer_list<std::wstring_view> fields);

// The fields of a record entry: split at every "*?", so that an entry of n separators has n + 1
// fields and an empty last field is kept ("C:\\a.ini*?S*?" holds the empty key). Unlike
// SplitEntry for the setup's own lists, a line break is no separator: the record holds none.
std::vector<std::wstring> SplitRecordEntry(std::wstring_view entry);

// Whether the record's line gives `text` back as the value it was written as: no line break
// ends it early, and no blank or control character at its ends is trimmed away by the reading
// rules (the uninstaller would then name another variable, key or value).
bool RecordLineHolds(std::wstring_view text);

// A registry key ("RegistryKeys") or value ("RegistryValues") as the record names it: the view's
// letter "D", "3" or "6", the root's long name, "\" and the key path, and for a value "*?" and
// its name.
struct RecordedRegistryName {
    RegistryViewChoice view = RegistryViewChoice::Default;  // Default, Bits32 or Bits64
    RegistryRoot root = RegistryRoot::CurrentUser;
    std::wstring path;                      // the key below the root
    std::optional<std::wstring> valueName;  // nullopt for a key
    bool operator==(const RecordedRegistryName&) const = default;
};

// Nullopt when the record could not give the name back: a line that does not hold it
// (RecordLineHolds), or a key path or value name holding "*?", where readers split an entry.
std::optional<std::wstring> RecordedRegistryText(const RecordedRegistryName& name);
// Whether the path of a "RegistryKeys" key (below its root) is an Add/Remove Programs entry's,
// which the installation records last and the uninstaller deletes last: one key name below
// "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", in any case.
bool IsAddRemoveEntryKey(std::wstring_view keyPath);
// A key's entry is all path after the root; a value's name begins after the first "*?". Nullopt
// for an entry with an unknown view letter or root, or without a key path.
enum class RecordedRegistryKind { Key, Value };
std::optional<RecordedRegistryName> ParseRecordedRegistryText(std::wstring_view entry, RecordedRegistryKind kind);

// A "RegistryParentKeys" entry is a key's entry of "RegistryKeys" (RecordedRegistryText).

// An "Environment" entry: "D" + name for a variable created, "U" + name + "*?" + text for a text
// appended or prepended, "W" + name + "*?" + value for a value written over, "A" + name + "*?" +
// text for a variable created by appending or prepending that text (others may add to it since).
struct EnvironmentChange {
    enum class Kind { Created, Added, Overwritten, CreatedByAdding };
    Kind kind = Kind::Created;
    std::wstring name;
    std::wstring text;  // empty for Created
    bool operator==(const EnvironmentChange&) const = default;
};

// Nullopt when the record could not give the change back: a line that does not hold it, or a
// name holding "*?" (the text after the name may hold it: it is all the rest of the entry).
std::optional<std::wstring> EnvironmentChangeText(const EnvironmentChange& change);
// Nullopt for an entry of another letter.
std::optional<EnvironmentChange> ParseEnvironmentChange(std::wstring_view entry);

// An "INIValues" entry: the file, section and key of a value the installation set.
struct RecordedIniValue {
    std::wstring path, section, key;
    bool operator==(const RecordedIniValue&) const = default;
};
// Nullopt as RecordEntryOf refuses its fields.
std::optional<std::wstring> RecordedIniValueText(const RecordedIniValue& value);
// Nullopt for an entry of other than three fields (SplitRecordEntry).
std::optional<RecordedIniValue> ParseRecordedIniValue(std::wstring_view entry);

// An "INIFiles" entry: the path of an INI file the installation created. Nullopt for a path the
// record's line would not give back (RecordLineHolds) or holding "*?"; the reader gives nullopt
// for an empty entry or one holding "*?".
std::optional<std::wstring> RecordedIniFileText(std::wstring_view path);
std::optional<std::wstring> ParseRecordedIniFile(std::wstring_view entry);

// An "ExecBeforeUninstall" or "ExecAfterUninstall" entry: the program, its parameters as its
// command line gets them, and the window, wait and run-as-administrator fields of its
// [Commands] entry as written there.
struct RecordedCommand {
    std::wstring program, parameters, window, wait, runAsAdministrator;
    bool operator==(const RecordedCommand&) const = default;
};
// Why a field cannot stand in an entry: a line break would end its line, "*?" would split it.
enum class RecordFieldRefusal { None, LineBreak, Separator };
RecordFieldRefusal FieldRefusal(std::wstring_view field);
// Nullopt where a field is refused (FieldRefusal), or as RecordEntryOf refuses the entry.
std::optional<std::wstring> RecordedCommandText(const RecordedCommand& command);
// Nullopt for an entry of other than five fields.
std::optional<RecordedCommand> ParseRecordedCommand(std::wstring_view entry);

// A "Files", "Folders", "Fonts", "ActiveX", "TypeLibrary" or "ScreenSaver" entry: a path as it is.
// Nullopt for an empty path (the reader passes empty entries over) or one the record's line would
// not give back (RecordLineHolds): the action is then passed over before it is done.
std::optional<std::wstring> RecordedPathText(std::wstring_view path);
// Nullopt for an empty entry.
std::optional<std::wstring> ParseRecordedPath(std::wstring_view entry);
// The paths of one of those sections, in the order of their keys in the file.
std::vector<std::wstring> ReadRecordedPaths(const IniDocument& record, std::wstring_view section);

// The "Wallpaper" entry: the desktop's wallpaper setting before the installation changed it,
// empty for none. Nullopt for a setting the record's line would not give back (RecordLineHolds).
std::optional<std::wstring> EarlierWallpaperText(std::wstring_view setting);
// The setting before the product's first installation: the section's first entry, also when it
// is empty; nullopt when the section has none.
std::optional<std::wstring> ReadEarlierWallpaper(const IniDocument& record);

}  // namespace qz
