#include "core/text/PathRules.h"

#include "core/text/TextRules.h"

namespace qz {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A folder's text without the one "\" that may end it ("C:\" is the folder "C:").
std::wstring_view WithoutTrailingSeparator(std::wstring_view folder) {
    return !folder.empty() && folder.back() == L'\\' ? folder.substr(0, folder.size() - 1) : folder;
}

// Whether the names of `rest` lead below where they start, as Windows resolves them: no "." or
// ".." among them, and a last name that is more than dots and blanks (which Windows drops).
bool LeadsBelow(std::wstring_view rest) {
    bool named = false;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end])) ++end;
        const std::wstring_view name = rest.substr(start, end - start);
        if (name == L"." || name == L"..") return false;
        const bool last = end == rest.size();
        if (last && !name.empty() && name.find_first_not_of(L". ") == std::wstring_view::npos) return false;
        named = named || !name.empty();
        start = end + 1;
    }
    return named;
}

}  // namespace

bool IsInside(std::wstring_view path, std::wstring_view folder) {
    folder = WithoutTrailingSeparator(folder);
    return path.size() > folder.size() + 1 && path[folder.size()] == L'\\' &&
           SameText(path.substr(0, folder.size()), folder) && LeadsBelow(path.substr(folder.size() + 1));
}

std::wstring GroupInsideStartMenu(std::wstring_view group, std::wstring_view programsMenu) {
    if (programsMenu.empty() || !IsInside(group, programsMenu)) return {};
    std::wstring rest(group.substr(WithoutTrailingSeparator(programsMenu).size() + 1));
    return rest.size() > 2 && rest[1] != L':' ? rest : std::wstring();
}

}  // namespace qz
