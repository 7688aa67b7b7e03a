/*
 * Turns a project folder into a checked Project, collecting problems in a shared Diagnostics
 * instead of stopping at the first. LoadProject reads the configuration's bytes and passes them to
 * ReadProjectConfig, which parses them, fills the file list and runs the section checks;
 * LoadHeader then gathers and measures the header files. The helpers return no overall verdict:
 * errors travel through `diagnostics`, and LoadProject asks it at the end whether the project is
 * usable. Warnings leave the project usable and point at entries that the engine would skip or
 * treat differently than written. Sources reach the disk through a lookup that the caller
 * supplies, so the configuration is read without knowing how files are examined.
 */
#include "builder/Project.h"

#include <algorithm>

#include "builder/ConfigLineIndex.h"
#include "builder/DestinationCheck.h"
#include "core/lists/EntryList.h"
#include "core/lists/ExtensionEntry.h"
#include "core/lists/RegistryEntry.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "core/zip/ZipReader.h"

namespace qz::build {
namespace {

constexpr std::wstring_view kFiles = L"Files";

// Field counts that the engine's consumers accept; entries with other counts are skipped.
struct ListSection {
    std::wstring_view name;
    int fields;
    int otherFields;  // a second accepted count, or 0
};
// [Files] is absent because LoadFiles checks its field count itself, and a wrong count is an error
// there. A wrong count in these sections is only a warning. [Prerequisites] is the one section
// with two accepted counts, 5 and 6.
constexpr ListSection kListSections[] = {
    {L"Shortcuts", 8, 0},    {L"Registry", 7, 0},  {L"INI", 6, 0},
    {L"Extensions", 5, 0},   {L"Environments", 4, 0}, {L"Others", 3, 0},
    {L"Commands", 7, 0},     {L"Variables", 6, 0},  {L"Prerequisites", 5, 6},
};

std::wstring Quote(std::wstring_view s) { return L"\"" + std::wstring(s) + L"\""; }

// On Windows a drive such as "C:" or a single leading separator of either kind is enough;
// elsewhere only a leading "/" counts, so "C:/x" is a relative path there.
bool IsAbsolutePath(std::wstring_view p) {
#ifdef _WIN32
    return (p.size() >= 2 && p[1] == L':') || (!p.empty() && (p[0] == L'\\' || p[0] == L'/'));
#else
    return !p.empty() && p[0] == L'/';
#endif
}

// The separators are converted before the test for an absolute path, so the test and JoinPath both
// see the system's own form. On POSIX "bin\app.exe" in the folder "/p" becomes "bin/app.exe" and
// then "/p/bin/app.exe".
std::wstring ResolveSource(const std::wstring& folder, std::wstring source) {
    // Projects move between systems: both separators name folders.
    for (auto& c : source)
        if (c == L'\\' || c == L'/') c = kPathSeparator;
    return IsAbsolutePath(source) ? source : JoinPath(folder, source);
}

// `holders`: the folders that hold `dir`, resolved, the project folder first. A folder that a
// link leads back to one of them would hold the header in itself without end.
void CollectHeaderFiles(const std::wstring& dir, const std::string& prefix, std::vector<std::wstring>& holders,
                        std::vector<HeaderItem>& out, Diagnostics& diagnostics) {
    // Comparing resolved paths shows a loop whatever names lead to it. If "header/a/b" links to
    // "header", the holders are the project folder, "header" and "header/a"; "b" resolves to the
    // second of them and is refused. A folder that cannot be resolved is still listed, but it is
    // neither compared nor recorded.
    const std::optional<std::wstring> resolved = ResolvedPath(dir);
    if (resolved && std::find(holders.begin(), holders.end(), *resolved) != holders.end()) {
        diagnostics.Error(dir, 0, L"this folder leads by a symbolic link back to " + *resolved +
                                      L", which holds it: the header would hold itself without end");
        return;
    }
    if (resolved) holders.push_back(*resolved);
    for (const auto& e : ListDirectory(dir)) {
        std::wstring path = JoinPath(dir, e.name);
        // The prefix grows by one folder per level and ends in "/", which gives "img/logo.bmp" for
        // a file in "header/img". Entry names use "/" on every system, unlike `path`, which keeps
        // the system's separator.
        std::string name = prefix + EncodeUtf8(e.name);
        if (e.isDirectory) CollectHeaderFiles(path, name + "/", holders, out, diagnostics);
        else out.push_back({name, path, 0});
    }
    // Pops under the same condition as the push, so that `holders` again names just the folders
    // above the caller's position. Without this, two sibling links to one folder would look like a
    // loop, although each can be packed.
    if (resolved) holders.pop_back();
}

bool IsLanguageFileName(std::wstring_view name) {
    constexpr std::wstring_view kSuffix = L"qz.lng";
    // The name must be longer than the suffix, so a bare "qz.lng" with no language before it does
    // not count. For "Englishqz.lng" the last 6 of 13 characters are compared.
    return name.size() > kSuffix.size() && SameText(name.substr(name.size() - kSuffix.size()), kSuffix);
}

// Checks field counts only; what the fields say is left to the functions for single sections. The
// findings are warnings because the engine skips such entries and the setup still works without
// them.
void CheckListSections(const IniDocument& config, const ConfigLineIndex& lines,
                       const std::wstring& configPath, Diagnostics& diagnostics) {
    for (const auto& section : kListSections) {
        for (const auto& key : config.Keys(section.name)) {
            std::wstring value = config.ReadString(section.name, key);
            if (value.empty()) continue;  // an empty entry is plainly no entry
            int count = static_cast<int>(SplitEntry(value, kEntrySeparator).size());
            if (count == section.fields || count == section.otherFields) continue;
            std::wstring wanted = std::to_wstring(section.fields);
            if (section.otherFields) wanted += L" or " + std::to_wstring(section.otherFields);
            std::wstring text = L"[" + std::wstring(section.name) + L"] entry " + Quote(key) +
                                L" has " + std::to_wstring(count) + L" fields; the engine skips "
                                L"entries that do not have " + wanted;
            // An author who ends the value with the separator expects one more, empty field, but
            // SplitEntry does not count it. The hint explains why the reported count is lower than
            // the one they see.
            if (value.ends_with(kEntrySeparator))
                text += L" (a trailing \"*?\" adds no empty field)";
            diagnostics.Warning(configPath, lines.KeyLine(section.name, key), text);
        }
    }
}

// [Registry] entries of the right length that the engine would pass over or write otherwise
// than the author meant.
void CheckRegistryEntries(const IniDocument& config, const ConfigLineIndex& lines,
                          const std::wstring& configPath, Diagnostics& diagnostics) {
    for (const auto& key : config.Keys(L"Registry")) {
        const std::optional<RegistryEntry> entry = SplitRegistryEntry(config.ReadString(L"Registry", key));
        // A value that does not split into an entry has no fields to judge here; CheckListSections
        // reports wrong field counts.
        if (!entry) continue;
        const std::wstring where = L"[Registry] entry " + Quote(key) + L": ";
        // The checks below are independent and do not stop at the first finding, so one entry can
        // give several warnings, for example for its root and for its data.
        auto warn = [&](const std::wstring& text) {
            diagnostics.Warning(configPath, lines.KeyLine(L"Registry", key), where + text);
        };
        std::wstring_view keyField = entry->key;
        // One trailing backslash is dropped so that it cannot pass for the separator after the
        // root: "HKCU\" becomes "HKCU" and is reported, while "HKCU\Software\" still has its inner
        // backslash.
        if (keyField.ends_with(L'\\')) keyField.remove_suffix(1);
        if (keyField.find(L'\\') == std::wstring_view::npos)
            warn(L"key " + Quote(entry->key) + L" has no \"\\\" after its root; the engine skips the entry");
        else if (!ParseRegistryKeyField(entry->key))
            warn(L"unknown root " + Quote(keyField.substr(0, keyField.find(L'\\'))) +
                 L"; the engine skips the entry (write HKCR, HKCU, HKLM, HKU or their long forms)");
        const RegistryValueKind kind = ParseRegistryValueKind(entry->type);
        if (kind == RegistryValueKind::Unknown)
            warn(L"unknown type " + Quote(entry->type) +
                 L"; the engine writes no value (write REG_SZ, REG_EXPAND_SZ, REG_DWORD or REG_BINARY)");
        // OwnViewFullAccess is what the parser yields for a view text it does not know, so this
        // comparison is the test for an unknown view.
        if (ParseRegistryViewChoice(entry->view) == RegistryViewChoice::OwnViewFullAccess)
            warn(L"unknown view " + Quote(entry->view) +
                 L"; the engine writes into the 32-bit view (write Default, 32-bit or 64-bit)");
        // Data with a variable is known only when the setup runs.
        if (entry->data.find(L'<') != std::wstring::npos) continue;
        if (kind == RegistryValueKind::Dword && !ParseDwordData(entry->data))
            warn(L"REG_DWORD data " + Quote(entry->data) +
                 L" is no 32-bit number; the engine reports an error (write decimal digits, or \"$\" and hexadecimal digits)");
        if (kind == RegistryValueKind::Binary && !ParseBinaryData(entry->data)) {
            // Tells the two causes of a failed parse apart. A byte takes two digits and a
            // separator, three characters, so this prefix spans kMaxBinaryBytes bytes; if it
            // parses alone, the length is blamed. For shorter data the prefix is the whole text,
            // which has just failed, so the format is blamed.
            const bool tooLong = ParseBinaryData(std::wstring_view(entry->data).substr(0, 3 * kMaxBinaryBytes)).has_value();
            warn(tooLong ? L"REG_BINARY data has more than " + std::to_wstring(kMaxBinaryBytes) +
                               L" bytes; the engine reports an error"
                         : L"REG_BINARY data is not pairs of hexadecimal digits with one separator each "
                           L"(\"0A FF 10\"); the engine reports an error");
        }
    }
}

// Only the icon index is examined; a value that does not split into an entry is passed over, since
// CheckListSections covers the field count.
void CheckExtensionEntries(const IniDocument& config, const ConfigLineIndex& lines,
                           const std::wstring& configPath, Diagnostics& diagnostics) {
    for (const auto& key : config.Keys(L"Extensions")) {
        const std::optional<ExtensionEntry> entry = SplitExtensionEntry(config.ReadString(L"Extensions", key));
        if (entry && !IsIconIndex(entry->iconIndex))
            diagnostics.Warning(configPath, lines.KeyLine(L"Extensions", key),
                                L"[Extensions] entry " + Quote(key) + L": icon index " + Quote(entry->iconIndex) +
                                    L" is no number; the shell shows no icon from it");
    }
}

void CheckShadowedLines(const ConfigLineIndex& lines, const std::wstring& configPath,
                        Diagnostics& diagnostics) {
    for (const auto& s : lines.ShadowedLines()) {
        std::wstring text = s.key.empty()
            ? L"section [" + s.section + L"] repeats line " + std::to_wstring(s.firstLine) +
                  L"; the engine reads only the first one"
            : L"key " + Quote(s.key) + L" in [" + s.section + L"] repeats line " +
                  std::to_wstring(s.firstLine) + L"; the engine reads only the first one";
        diagnostics.Warning(configPath, s.line, text);
    }
}

// Looks at the source file of `item` as `written` by the author; true when it is taken.
bool CheckSourceOf(FileItem& item, const std::wstring& written, const SourceLookup& lookup,
                   const std::wstring& configPath, Diagnostics& diagnostics) {
    // Whether the source lies inside the project is judged from the text as written, because
    // `item.source` is already joined to the folder and no longer shows it. Absolute paths never
    // count as inside.
    const SourceCheck check = lookup(item.source, !IsAbsolutePath(written) && StaysInside(written));
    const std::wstring where = L"[Files] entry " + Quote(item.key) + L": ";
    if (check.kind == FileKind::Missing) {
        diagnostics.Error(configPath, item.line, where + L"source file not found: " + item.source);
        return false;
    }
    if (!check.Taken()) {
        diagnostics.Error(configPath, item.line, where + item.source + L" " + check.problem);
        return false;
    }
    if (!check.warning.empty()) diagnostics.Warning(configPath, item.line, where + item.source + L" " + check.warning);
    // The size is stored only for a source that is taken; on the error paths above it keeps its 0
    // and the caller drops the item.
    item.size = check.size;
    return true;
}

// Appends in the order of the keys, and an item's position in `project.files` becomes its
// generated key. A faulty entry is reported and left out, which shifts the positions after it; the
// list is therefore only meaningful when no errors were reported.
void LoadFiles(Project& project, const ConfigLineIndex& lines, const SourceLookup& lookup,
               Diagnostics& diagnostics) {
    for (const auto& key : project.config.Keys(kFiles)) {
        FileItem item;
        item.key = key;
        item.line = lines.KeyLine(kFiles, key);
        std::wstring value = project.config.ReadString(kFiles, key);
        if (value.empty()) {
            // An empty key is kept, with `empty` still true, because it takes up a number in the
            // generated section. Dropping it would renumber the entries behind it.
            project.files.push_back(std::move(item));
            continue;
        }
        auto fields = SplitEntry(value, kFilesSeparator);
        if (fields.size() != 4) {
            diagnostics.Error(project.configPath, item.line,
                              L"[Files] entry " + Quote(key) + L" has " + std::to_wstring(fields.size()) +
                                  L" fields; write Destination?Source?Overwrite?Uninstall");
            continue;
        }
        // The engine reads the generated entry with its line trimmed: a blank last field would
        // vanish there and leave three fields.
        if (Trim(fields[3]).empty()) {
            diagnostics.Error(project.configPath, item.line,
                              L"[Files] entry " + Quote(key) +
                                  L" has an empty uninstall flag; write 0 to keep the file or -1 to remove it");
            continue;
        }
        item.empty = false;
        item.destination = fields[0];
        item.sourceField = fields[1];
        item.overwrite = fields[2];
        item.uninstall = fields[3];
        // Only the copy used to find the file is trimmed; `sourceField` keeps the author's
        // spelling.
        std::wstring source = std::wstring(Trim(item.sourceField));
        if (source.empty()) {
            diagnostics.Error(project.configPath, item.line,
                              L"[Files] entry " + Quote(key) + L" names no source file");
            continue;
        }
        item.source = ResolveSource(project.folder, source);
        if (CheckSourceOf(item, source, lookup, project.configPath, diagnostics)) project.files.push_back(std::move(item));
    }
}

void LoadHeader(Project& project, const SourceChecker& checker, Diagnostics& diagnostics) {
    const std::wstring dir = JoinPath(project.folder, kHeaderFolderName);
    std::vector<std::wstring> holders;
    // The project folder is a holder too, since a link from inside the header back to it would
    // contain the header again.
    if (auto folder = ResolvedPath(project.folder)) holders.push_back(*folder);
    if (DirectoryExists(dir)) CollectHeaderFiles(dir, "", holders, project.header, diagnostics);
    // Sorting by the bytes of the name makes the order independent of how the system lists
    // folders, which a build with the same bytes for the same inputs relies on.
    std::sort(project.header.begin(), project.header.end(),
              [](const HeaderItem& a, const HeaderItem& b) { return a.name < b.name; });

    bool wizard = false, banner = false, language = false;
    for (auto& item : project.header) {
        std::wstring name = DecodeUtf8(item.name);
        // Only files directly in the header folder can fill the required roles: "img/qzwizard.bmp"
        // is packed but does not count as the welcome picture.
        bool topLevel = name.find(L'/') == std::wstring::npos;
        if (topLevel && SameText(name, kConfigName)) {
            diagnostics.Error(item.path, 0, L"the builder writes qzsetup.ini into the header itself; "
                                            L"keep the configuration in the project folder");
        } else if (!IsSafeEntryName(name)) {
            diagnostics.Error(item.path, 0, L"the engine refuses to unpack an entry of this name");
        }
        // The flags are set before the file is examined, so an unreadable picture gives one error
        // about that file and not a second one saying it is missing.
        wizard |= topLevel && SameText(name, L"qzwizard.bmp");
        banner |= topLevel && SameText(name, L"qzheader.bmp");
        language |= topLevel && IsLanguageFileName(name);
        const SourceCheck check = checker.Check(item.path, true);
        if (check.kind == FileKind::Missing) {
            diagnostics.Error(item.path, 0, L"cannot read this file");
        } else if (!check.Taken()) {
            diagnostics.Error(item.path, 0, L"this file " + check.problem);
        } else {
            item.size = check.size;
            if (!check.warning.empty()) diagnostics.Warning(item.path, 0, L"this file " + check.warning);
        }
    }
    if (!wizard)
        diagnostics.Error(JoinPath(dir, L"qzwizard.bmp"), 0, L"missing: the welcome and finish picture is required");
    if (!banner)
        diagnostics.Error(JoinPath(dir, L"qzheader.bmp"), 0, L"missing: the header band picture is required");
    if (!language)
        diagnostics.Error(dir, 0, L"no language file: add at least one \"<Language>qz.lng\", "
                                  L"for example \"Englishqz.lng\"");
}

}  // namespace

void ReadProjectConfig(Project& project, std::string_view bytes, const SourceLookup& lookup,
                       Diagnostics& diagnostics) {
    const std::wstring text = DecodeText(bytes, TextEncoding::Utf8).text;
    project.config = IniDocument::Parse(text, TextEncoding::Utf8);
    // The index is built from the same decoded text as the document, so the line numbers in the
    // messages match the lines that were parsed.
    const ConfigLineIndex lines(text);
    LoadFiles(project, lines, lookup, diagnostics);
    CheckListSections(project.config, lines, project.configPath, diagnostics);
    CheckDestinations(project.config, lines, project.configPath, diagnostics);
    CheckRegistryEntries(project.config, lines, project.configPath, diagnostics);
    CheckExtensionEntries(project.config, lines, project.configPath, diagnostics);
    CheckShadowedLines(lines, project.configPath, diagnostics);
}

std::optional<Project> LoadProject(const std::wstring& folder, Diagnostics& diagnostics) {
    Project project;
    project.folder = folder;
    project.configPath = JoinPath(folder, kConfigName);
    if (!DirectoryExists(folder)) {
        diagnostics.Error(folder, 0, L"no such project folder");
        return std::nullopt;
    }
    const SourceChecker checker(folder);
    // The kind is looked up before reading, so that only a regular file is opened; reading a pipe,
    // for one, could block. A missing file leaves `bytes` empty and ends in the second branch
    // below.
    const FileKind configKind = StatusOfFile(project.configPath).kind;
    auto bytes = configKind == FileKind::Regular ? ReadWholeFile(project.configPath) : std::nullopt;
    auto time = FileModificationTime(project.configPath);
    if (configKind != FileKind::Regular && configKind != FileKind::Missing) {
        diagnostics.Error(project.configPath, 0, L"this file " + NotRegularText(configKind));
    } else if (!bytes || !time) {
        diagnostics.Error(project.configPath, 0, L"missing: every project needs its configuration");
    } else {
        project.configTime = *time;
        ReadProjectConfig(project, *bytes, [&](const std::wstring& path, bool writtenInside) {
            return checker.Check(path, writtenInside);
        }, diagnostics);
    }
    // Runs even when the configuration was faulty or missing, so that one run reports the problems
    // of both parts.
    LoadHeader(project, checker, diagnostics);
    if (diagnostics.HasErrors()) return std::nullopt;
    return project;
}

}  // namespace qz::build
