// One value set in an INI file, and taken back, as the installation and the uninstaller edit a
// user's file: the value reads back, every other key keeps its value and every other line its
// text, setting and then restoring gives back the file, and the file keeps its encoding.
#include <optional>
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"
#include "core/ini/IniLines.h"
#include "core/ini/IniTextEdit.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "harness/Harness.h"

namespace qzfuzz {
namespace {

// What the input asks: section, key, value and a line to put back, one a line before the first
// NUL byte; the bytes after it are the file.
struct EditInput {
    std::wstring section, key, value, line;
    std::string file;
};

EditInput ReadInput(std::string_view input) {
    const size_t nul = input.find('\0');
    EditInput parsed;
    parsed.file = std::string(nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));
    const std::wstring params = InputText(input.substr(0, nul));
    std::wstring* fields[] = {&parsed.section, &parsed.key, &parsed.value, &parsed.line};
    size_t start = 0;
    for (std::wstring* field : fields) {
        const size_t end = params.find(L'\n', start);
        *field = params.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return parsed;
}

// The line rules read "[section]" as that section and "key=value" as that key with that value
// (names and value without the blanks around them), each one line: only then can a file hold
// the edit.
bool FileCanHold(const EditInput& in) {
    for (const std::wstring* text : {&in.section, &in.key, &in.value})
        if (text->find_first_of(L"\r\n") != std::wstring::npos) return false;
    int sections = 0, keys = 0;
    bool sameSection = false, sameKey = false;
    qz::ForEachIniLine(L"[" + in.section + L"]", [&](const qz::IniLine& line) {
        ++sections;
        sameSection = line.kind == qz::IniLine::Kind::Section && line.name == qz::Trim(in.section);
    });
    qz::ForEachIniLine(in.key + L"=" + in.value, [&](const qz::IniLine& line) {
        ++keys;
        sameKey = line.kind == qz::IniLine::Kind::Key && line.name == qz::Trim(in.key) &&
                  line.value == qz::Trim(in.value);
    });
    return sections == 1 && sameSection && keys == 1 && sameKey;
}

// The lines of a text with their ends, as the edit cuts them.
std::vector<std::wstring> LinesOf(std::wstring_view text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos) end = text.size();
        else end += text.compare(end, 2, L"\r\n") == 0 ? 2 : 1;
        lines.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// Every key the document `before` reads (but the edited one, when given) reads the same in `after`.
void CheckKeysKept(const qz::IniDocument& before, const qz::IniDocument& after, const EditInput* edited = nullptr) {
    for (const std::wstring& section : before.Sections()) {
        for (const std::wstring& key : before.Keys(section)) {
            if (edited && qz::SameText(section, qz::Trim(edited->section)) && qz::SameText(key, qz::Trim(edited->key)))
                continue;
            QZ_FUZZ_CHECK(after.Find(section, key) == before.Find(section, key));
        }
    }
}

bool SectionExists(std::wstring_view text, std::wstring_view section) {
    bool found = false;
    qz::ForEachIniLine(text, [&](const qz::IniLine& line) {
        found = found || (line.kind == qz::IniLine::Kind::Section && qz::SameText(line.name, section));
    });
    return found;
}

// Whether `encoding` holds `text`: encoded and decoded it is the same text again.
bool EncodingHolds(std::wstring_view text, qz::TextEncoding encoding) {
    const qz::DecodedText back = qz::DecodeText(qz::EncodeText(text, encoding), qz::TextEncoding::Ansi);
    return back.text == text && back.encoding == encoding;
}

}  // namespace

void FuzzIniTextEdit(std::string_view input) {
    const EditInput in = ReadInput(input);
    const qz::DecodedText file = qz::DecodeText(in.file, qz::TextEncoding::Ansi);
    const std::wstring& text = file.text;
    const std::optional<std::wstring> set = qz::SetIniValueInText(text, in.section, in.key, in.value);
    // Refused exactly where the file cannot hold the edit (or a NUL would cut its line short).
    const bool holdsNul = (in.section + in.key + in.value).find(L'\0') != std::wstring::npos;
    QZ_FUZZ_CHECK(set.has_value() == (FileCanHold(in) && !holdsNul));
    if (!set) return;
    const std::wstring& edited = *set;
    // The file keeps its encoding: where the encoding holds the text, it reads back the same.
    if (EncodingHolds(edited, file.encoding))
        QZ_FUZZ_CHECK(qz::DecodeText(qz::EncodeText(edited, file.encoding), qz::TextEncoding::Ansi).encoding ==
                      file.encoding);
    // The names as the file's lines read them, for the documents' lookups.
    const std::wstring section(qz::Trim(in.section)), key(qz::Trim(in.key));

    const qz::IniDocument before = qz::IniDocument::Parse(text), after = qz::IniDocument::Parse(edited);
    QZ_FUZZ_CHECK(after.Find(section, key) == std::wstring(qz::Trim(in.value)));
    CheckKeysKept(before, after, &in);
    QZ_FUZZ_CHECK(qz::SetIniValueInText(edited, in.section, in.key, in.value) == set);

    // Only the key's line changes: in place, or one line more; a missing section goes at the end.
    const std::optional<std::wstring> earlier = qz::IniKeyLineInText(text, in.section, in.key);
    QZ_FUZZ_CHECK(earlier.has_value() == before.KeyExists(section, key));
    const std::vector<std::wstring> linesBefore = LinesOf(text), linesAfter = LinesOf(edited);
    const bool sectionExisted = SectionExists(text, section);
    if (earlier) {
        QZ_FUZZ_CHECK(linesAfter.size() == linesBefore.size());
        size_t changed = 0;
        for (size_t i = 0; i < linesBefore.size(); ++i) changed += linesBefore[i] != linesAfter[i];
        QZ_FUZZ_CHECK(changed <= 1);
    } else if (!sectionExisted) {
        QZ_FUZZ_CHECK(edited.starts_with(text));
    }

    // An earlier line the record cannot hold (a NUL) is never recorded: the engine refuses such an edit.
    if (earlier && !qz::FitsOnOneLine(*earlier)) return;
    // Set, then taken back as the uninstaller does: the file as it was, to the byte where the
    // section was there and the encoding holds the text.
    const std::optional<std::wstring> restored =
        earlier ? qz::RestoreIniKeyLineInText(edited, in.section, in.key, *earlier)
                : qz::RemoveIniValueInText(edited, in.section, in.key);
    QZ_FUZZ_CHECK(restored.has_value());
    const qz::IniDocument back = qz::IniDocument::Parse(*restored);
    CheckKeysKept(before, back);
    QZ_FUZZ_CHECK(back.Find(section, key) == before.Find(section, key));
    if (sectionExisted) {
        QZ_FUZZ_CHECK(*restored == text);
        if (qz::EncodeText(text, file.encoding) == in.file)
            QZ_FUZZ_CHECK(qz::EncodeText(*restored, file.encoding) == in.file);
    }

    // A line put back is the key's line or nothing: it never adds sections or other keys.
    if (const std::optional<std::wstring> put = qz::RestoreIniKeyLineInText(text, in.section, in.key, in.line)) {
        const qz::IniDocument withLine = qz::IniDocument::Parse(*put);
        CheckKeysKept(before, withLine, &in);
        QZ_FUZZ_CHECK(withLine.Sections().size() <= before.Sections().size() + 1);
        QZ_FUZZ_CHECK(withLine.KeyExists(section, key));
    }
}

}  // namespace qzfuzz
