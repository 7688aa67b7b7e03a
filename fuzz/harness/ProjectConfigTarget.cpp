// The builder's reading of a project's "qzsetup.ini", and the configuration it generates for
// the engine. Source files are not looked up on disk: a source whose path holds "missing" does
// not exist, any other is as long as its path.
#include <optional>
#include <string>
#include <vector>

#include "builder/ConfigLineIndex.h"
#include "builder/PayloadWriter.h"
#include "builder/Project.h"
#include "core/ini/IniDocument.h"
#include "core/lists/EntryList.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "harness/Harness.h"
#include "platform/FileIO.h"

namespace qzfuzz {
namespace {

using qz::build::Diagnostic;

constexpr std::wstring_view kFiles = L"Files";

// The text's lines as the INI reader numbers them: CR LF, LF and CR each end one.
std::vector<std::wstring_view> Lines(std::wstring_view text) {
    std::vector<std::wstring_view> lines;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring_view::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
        if (end < text.size() && text[end] == L'\r' && pos < text.size() && text[pos] == L'\n') ++pos;
    }
    return lines;
}

// The line index names, for every section and key the document finds, the line it came from.
void CheckLineIndex(const qz::IniDocument& config, const qz::build::ConfigLineIndex& index,
                    const std::vector<std::wstring_view>& lines) {
    const auto line = [&](int number) {
        QZ_FUZZ_CHECK(number >= 1 && static_cast<size_t>(number) <= lines.size());
        return qz::Trim(lines[static_cast<size_t>(number) - 1]);
    };
    for (const std::wstring& section : config.Sections()) {
        const std::wstring_view header = line(index.SectionLine(section));
        QZ_FUZZ_CHECK(header.size() >= 2 && header.front() == L'[' && header.back() == L']');
        QZ_FUZZ_CHECK(qz::SameText(qz::Trim(header.substr(1, header.size() - 2)), section));
        for (const std::wstring& key : config.Keys(section)) {
            const std::wstring_view keyLine = line(index.KeyLine(section, key));
            const size_t eq = keyLine.find(L'=');
            QZ_FUZZ_CHECK(eq != std::wstring_view::npos);
            QZ_FUZZ_CHECK(qz::SameText(qz::Trim(keyLine.substr(0, eq)), key));
            QZ_FUZZ_CHECK(std::wstring(qz::Trim(keyLine.substr(eq + 1))) == config.Find(section, key));
        }
    }
}

// The engine's configuration: [Files] renumbered from 0 with archive sizes, the [Setup] sizes
// filled in, everything else as the author wrote it.
void CheckGeneratedConfig(const qz::build::Project& project) {
    qz::build::ArchiveSizes sizes;
    for (const auto& item : project.files)
        sizes.push_back(item.empty ? std::nullopt : std::optional<uint64_t>(item.size * 3 + 1));
    const qz::IniDocument generated = qz::IniDocument::FromBytes(
        qz::build::GenerateSetupConfig(project, 123456, sizes, L"20240102"), qz::TextEncoding::Utf8);

    std::vector<std::wstring> numbers;
    for (size_t i = 0; i < project.files.size(); ++i) numbers.push_back(std::to_wstring(i));
    QZ_FUZZ_CHECK(generated.Keys(kFiles) == numbers);
    for (size_t i = 0; i < project.files.size(); ++i) {
        // The engine reads the author's four fields, the source replaced by the archive size;
        // it trims the uninstall flag before reading it.
        const auto& item = project.files[i];
        const std::wstring value = generated.ReadString(kFiles, numbers[i]);
        QZ_FUZZ_CHECK(item.empty == value.empty());
        if (item.empty) continue;
        const std::vector<std::wstring> fields = qz::SplitEntry(value, qz::kFilesSeparator);
        QZ_FUZZ_CHECK(fields.size() == 4);
        QZ_FUZZ_CHECK(fields[0] == item.destination && fields[1] == std::to_wstring(*sizes[i]) &&
                      fields[2] == item.overwrite && qz::Trim(fields[3]) == qz::Trim(item.uninstall));
    }
    QZ_FUZZ_CHECK(generated.ReadString(L"Setup", L"TotalFiles") == std::to_wstring(project.files.size()));
    QZ_FUZZ_CHECK(generated.ReadString(L"Setup", L"EngineSize") == L"123456");

    for (const std::wstring& section : project.config.Sections()) {
        if (qz::SameText(section, kFiles)) continue;
        for (const std::wstring& key : project.config.Keys(section)) {
            if (qz::SameText(section, L"Setup") &&
                (qz::SameText(key, L"EngineSize") || qz::SameText(key, L"TotalFiles") ||
                 qz::SameText(key, L"TotalSize") || qz::SameText(key, L"BuildDate")))
                continue;
            QZ_FUZZ_CHECK(generated.Find(section, key) == project.config.Find(section, key));
        }
    }
}

}  // namespace

void FuzzProjectConfig(std::string_view input) {
    qz::build::Project project;
    project.folder = L"/qz-fuzz-project";
    project.configPath = qz::JoinPath(project.folder, qz::build::kConfigName);
    qz::build::Diagnostics diagnostics;
    qz::build::ReadProjectConfig(project, input, [](const std::wstring& path, bool) {
        if (path.find(L"missing") != std::wstring::npos) return qz::build::SourceCheck{};
        return qz::build::SourceCheck{qz::FileKind::Regular, path.size(), {}, {}};
    }, diagnostics);

    const std::wstring text = qz::DecodeText(input, qz::TextEncoding::Utf8).text;
    const std::vector<std::wstring_view> lines = Lines(text);
    for (const Diagnostic& d : diagnostics.Items()) {
        QZ_FUZZ_CHECK(d.file == project.configPath);
        QZ_FUZZ_CHECK(d.line >= 0 && static_cast<size_t>(d.line) <= lines.size());
    }
    const qz::build::ConfigLineIndex index(text);
    CheckLineIndex(project.config, index, lines);

    // Every [Files] key is an item, in the order of the keys, or an error at its line.
    const std::vector<std::wstring> keys = project.config.Keys(kFiles);
    size_t next = 0;
    for (const auto& item : project.files) {
        while (next < keys.size() && keys[next] != item.key) {
            const int line = index.KeyLine(kFiles, keys[next]);
            bool reported = false;
            for (const Diagnostic& d : diagnostics.Items()) reported |= d.isError && d.line == line;
            QZ_FUZZ_CHECK(reported);
            ++next;
        }
        QZ_FUZZ_CHECK(next < keys.size());
        ++next;
        const std::wstring value = project.config.ReadString(kFiles, item.key);
        QZ_FUZZ_CHECK(item.empty == value.empty());
        if (!item.empty) {
            // The four fields as the engine splits them (a trailing "?" is no fifth field).
            const std::vector<std::wstring> fields = qz::SplitEntry(value, qz::kFilesSeparator);
            QZ_FUZZ_CHECK(fields.size() == 4);
            QZ_FUZZ_CHECK(fields[0] == item.destination && fields[1] == item.sourceField &&
                          fields[2] == item.overwrite && fields[3] == item.uninstall);
            QZ_FUZZ_CHECK(item.size == item.source.size());
        }
    }
    if (!diagnostics.HasErrors()) {
        QZ_FUZZ_CHECK(project.files.size() == keys.size());
        CheckGeneratedConfig(project);
    }
}

}  // namespace qzfuzz
