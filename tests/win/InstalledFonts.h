// For the font tests: whether GDI knows a font family, as a program asking for it would see.
#pragma once
#include <windows.h>

#include <cwchar>
#include <string>

namespace qz::testing_support {
namespace installed_fonts {

inline int CALLBACK CountFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    return 1;
}

}  // namespace installed_fonts

inline bool FaceInstalled(const std::wstring& face) {
    HDC dc = GetDC(nullptr);
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(query.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    int found = 0;
    EnumFontFamiliesExW(dc, &query, &installed_fonts::CountFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found > 0;
}

}  // namespace qz::testing_support
