// Path containment and the recorded program group. IsInside says "inside" only for what Windows
// would open inside the folder: never for the folder itself, for a sibling that shares the
// folder's name as a prefix ("C:\App" and "C:\Apple") or for a path that climbs out again; it
// does not mind the case. GroupInsideStartMenu gives back the group that an installation
// recorded as the Start menu's folder and the group, and nothing for a folder elsewhere.
#include <algorithm>
#include <string>
#include <vector>

#include "core/text/PathRules.h"
#include "core/text/TextRules.h"
#include "harness/Harness.h"

namespace qzfuzz {
namespace {

// The folders a path passes through as Windows resolves it: "\\" and "/" separate, empty and
// "." names stay where they are, ".." goes up, a name within the path loses one "." that ends
// it, the last name loses all dots and blanks that end it; names in upper case.
std::vector<std::wstring> Resolved(std::wstring_view path) {
    std::vector<std::wstring> names;
    size_t start = 0;
    for (;;) {
        const size_t end = path.find_first_of(L"\\/", start);
        const bool last = end == std::wstring_view::npos;
        std::wstring name(path.substr(start, last ? std::wstring_view::npos : end - start));
        if (name == L"..") {
            if (!names.empty()) names.pop_back();
        } else if (name != L".") {
            if (last) {
                while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
            } else if (name.ends_with(L'.') && !name.ends_with(L"..")) {
                name.pop_back();
            }
            if (!name.empty()) names.push_back(qz::UpperCase(name));
        }
        if (last) break;
        start = end + 1;
    }
    return names;
}

// Whether `path` lies below `folder` as Windows resolves both; the folder's names as names
// within a path, which they are.
bool ResolvesInside(std::wstring_view path, std::wstring_view folder) {
    const std::vector<std::wstring> p = Resolved(path), f = Resolved(std::wstring(folder) + L"\\");
    return p.size() > f.size() && std::equal(f.begin(), f.end(), p.begin());
}

bool EndsWithSeparator(std::wstring_view path) {
    return !path.empty() && (path.back() == L'\\' || path.back() == L'/');
}

// `name`: one name of a folder or file, as Windows keeps it.
void CheckInside(std::wstring_view path, std::wstring_view folder, std::wstring_view name) {
    const bool inside = qz::IsInside(path, folder);
    QZ_FUZZ_CHECK(!inside || ResolvesInside(path, folder));
    QZ_FUZZ_CHECK(qz::IsInside(qz::UpperCase(path), folder) == inside);
    QZ_FUZZ_CHECK(!qz::IsInside(folder, folder));
    if (folder.empty() || EndsWithSeparator(folder)) return;
    QZ_FUZZ_CHECK(qz::IsInside(path, std::wstring(folder) + L"\\") == inside);
    const std::vector<std::wstring> names = Resolved(name);
    if (names.size() != 1 || name.find_first_of(L"\\/") != std::wstring_view::npos || name == L"..") return;
    // A child is inside; a sibling whose name starts with the folder's is not.
    QZ_FUZZ_CHECK(qz::IsInside(std::wstring(folder) + L"\\" + std::wstring(name), folder));
    QZ_FUZZ_CHECK(!qz::IsInside(std::wstring(folder) + std::wstring(name) + L"\\x", folder));
}

void CheckGroup(std::wstring_view group, std::wstring_view menu) {
    const std::wstring inside = qz::GroupInsideStartMenu(group, menu);
    if (!inside.empty()) {
        // The recorded folder is the menu's (a "\\" at its end or not) and the group's, and lies
        // in the menu.
        const std::wstring_view folder = menu.ends_with(L'\\') ? menu.substr(0, menu.size() - 1) : menu;
        QZ_FUZZ_CHECK(qz::SameText(std::wstring(folder) + L"\\" + inside, group));
        QZ_FUZZ_CHECK(inside.size() > 2 && inside[1] != L':');
        QZ_FUZZ_CHECK(ResolvesInside(group, menu));
    }
    // An installation records the menu, "\" and the group: the group comes back, whatever the
    // menu's case, where it is a folder inside the menu.
    const std::wstring recorded = qz::UpperCase(menu) + L"\\" + std::wstring(group);
    if (!menu.empty() && !EndsWithSeparator(menu) && group.size() > 2 && group[1] != L':' &&
        group.find_first_of(L"\\/") != 0 && ResolvesInside(recorded, menu) && qz::IsInside(recorded, menu))
        QZ_FUZZ_CHECK(qz::GroupInsideStartMenu(recorded, menu) == group);
}

}  // namespace

// Input: three texts (UTF-8), one a line: a path, a folder and a name; the path and the folder
// stand for a recorded group and the Start menu's folder too.
void FuzzPathRules(std::string_view input) {
    const std::wstring all = InputText(input);
    std::wstring texts[3];
    size_t start = 0;
    for (std::wstring& text : texts) {
        if (start > all.size()) break;
        const size_t end = all.find(L'\n', start);
        text = all.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        start = end == std::wstring::npos ? all.size() + 1 : end + 1;
    }
    CheckInside(texts[0], texts[1], texts[2]);
    CheckInside(texts[1], texts[0], texts[2]);
    CheckGroup(texts[0], texts[1]);
}

}  // namespace qzfuzz
