#include "platform/ShellFolders.h"

#include <windows.h>
#include <shlobj.h>

#include <memory>

#include "platform/SystemLibrary.h"

namespace qz {
namespace {

using SHGetSpecialFolderLocationFn = HRESULT(WINAPI*)(HWND, int, LPITEMIDLIST*);
using SHGetPathFromIDListWFn = BOOL(WINAPI*)(LPCITEMIDLIST, LPWSTR);
using SHGetMallocFn = HRESULT(WINAPI*)(IMalloc**);

// shell32 is loaded on the first special folder a text asks for rather than imported: most
// texts never need it, and importing it made an empty program start about 0.1 s slower under
// Wine. It stays loaded for the rest of the run.
struct Shell32 {
    ModuleHandle module = LoadSystemLibrary(L"shell32.dll");
    SHGetSpecialFolderLocationFn getLocation =
        ProcAddress<SHGetSpecialFolderLocationFn>(module.Get(), "SHGetSpecialFolderLocation");
    SHGetPathFromIDListWFn getPath = ProcAddress<SHGetPathFromIDListWFn>(module.Get(), "SHGetPathFromIDListW");
    // The item list belongs to the shell's allocator (exported by name on every Windows).
    SHGetMallocFn getMalloc = ProcAddress<SHGetMallocFn>(module.Get(), "SHGetMalloc");
};

struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};

const Shell32& Shell() {
    static const Shell32 shell;
    return shell;
}

}  // namespace

std::wstring GetSpecialFolder(int csidl) {
    const Shell32& shell = Shell();
    if (!shell.getLocation || !shell.getPath || !shell.getMalloc) return {};
    IMalloc* rawAllocator = nullptr;
    if (FAILED(shell.getMalloc(&rawAllocator)) || !rawAllocator) return {};
    const std::unique_ptr<IMalloc, ComRelease> allocator(rawAllocator);

    LPITEMIDLIST rawList = nullptr;
    if (FAILED(shell.getLocation(nullptr, csidl, &rawList)) || !rawList) return {};
    const auto freeList = [&](ITEMIDLIST* l) { allocator->Free(l); };
    const std::unique_ptr<ITEMIDLIST, decltype(freeList)> list(rawList, freeList);

    wchar_t path[MAX_PATH] = {};
    return shell.getPath(list.get(), path) ? std::wstring(path) : std::wstring();
}

std::wstring ReadEnvironmentVariable(const std::wstring& name) {
    // Values of any length are read whole: a second call with the size the first one asked for.
    std::wstring value(260, L'\0');
    for (;;) {
        const DWORD n = GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) return {};
        if (n < value.size()) {
            value.resize(n);
            return value;
        }
        value.resize(n);
    }
}

std::wstring ExpandEnvironmentText(const std::wstring& text) {
    std::wstring expanded(text.size() + 260, L'\0');
    for (;;) {
        const DWORD n = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
        if (n == 0) return text;
        if (n <= expanded.size()) {
            expanded.resize(n - 1);  // n counts the terminator
            return expanded;
        }
        expanded.resize(n);
    }
}

}  // namespace qz
