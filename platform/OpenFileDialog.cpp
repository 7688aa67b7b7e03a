#include "platform/OpenFileDialog.h"

#include <commdlg.h>

#include "platform/SystemLibrary.h"

namespace qz {

std::optional<std::wstring> AskForExistingFile(HWND owner, std::wstring_view filter) {
    // comdlg32 is loaded when a setup first asks: most never do, and an import would cost
    // every start.
    static const ModuleHandle comdlg32 = LoadSystemLibrary(L"comdlg32.dll");
    using GetOpenFileNameWFn = BOOL(WINAPI*)(LPOPENFILENAMEW);
    static const auto getOpenFileName = ProcAddress<GetOpenFileNameWFn>(comdlg32.Get(), "GetOpenFileNameW");
    if (!getOpenFileName) return std::nullopt;

    // The dialog wants its pairs separated by NULs and ended by two.
    std::wstring pairs(filter);
    for (wchar_t& c : pairs)
        if (c == L'|') c = L'\0';
    pairs.append(2, L'\0');
    std::wstring file(32768, L'\0');
    OPENFILENAMEW info{};
    info.lStructSize = sizeof info;
    info.hwndOwner = owner;
    info.lpstrFilter = pairs.c_str();
    info.lpstrFile = file.data();
    info.nMaxFile = static_cast<DWORD>(file.size());
    info.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!getOpenFileName(&info)) return std::nullopt;
    file.resize(file.find(L'\0'));
    return file;
}

}  // namespace qz
