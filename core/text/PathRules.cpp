#include "core/text/PathRules.h"

#include "core/text/TextRules.h"

namespace qz {

bool IsInside(std::wstring_view path, std::wstring_view folder) {
    return path.size() > folder.size() + 1 && path[folder.size()] == L'\\' &&
           SameText(path.substr(0, folder.size()), folder);
}

std::wstring GroupInsideStartMenu(std::wstring_view group, std::wstring_view programsMenu) {
    const std::wstring menu = std::wstring(programsMenu) + L"\\";
    std::wstring rest(group);
    if (const size_t at = UpperCase(rest).find(UpperCase(menu)); at != std::wstring::npos) rest.erase(at, menu.size());
    return rest.size() > 2 && rest[1] != L':' ? rest : std::wstring();
}

}  // namespace qz
