/*
 * Runs the shell's modal folder dialog and turns the picked item into a path. BrowseForFolder
 * looks up both shell functions at run time and gives up before showing anything if either is
 * absent. While the dialog is open it calls BrowseCallback, which selects the start folder once
 * and then keeps the status line in step with the selection.
 */
#include "ui/FolderBrowser.h"

#include <shlobj.h>

#include <memory>

#include "platform/ComApartment.h"
#include "platform/Shell.h"
#include "platform/SystemLibrary.h"

namespace qz {
namespace {

using SHBrowseForFolderWFn = PIDLIST_ABSOLUTE(WINAPI*)(LPBROWSEINFOW);
using SHGetPathFromIDListWFn = BOOL(WINAPI*)(PCIDLIST_ABSOLUTE, LPWSTR);

struct ItemListDeleter {
    void operator()(ITEMIDLIST* list) const { FreeComMemory(list); }
};
using ItemList = std::unique_ptr<ITEMIDLIST, ItemListDeleter>;

SHGetPathFromIDListWFn PathFromItemList() {
    static const auto getPath = ProcAddress<SHGetPathFromIDListWFn>(Shell32(), "SHGetPathFromIDListW");
    return getPath;
}

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM parameter, LPARAM data) {
    if (message == BFFM_INITIALIZED) {
        // TRUE says that the last argument is a path string, not an item list. It is the
        // startFolder pointer from info.lParam, which stays valid because the dialog closes before
        // BrowseForFolder returns.
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    } else if (message == BFFM_SELCHANGED) {
        // Empty for items outside the file system (the desktop, the printers).
        wchar_t path[MAX_PATH] = {};
        const auto getPath = PathFromItemList();
        // A failed conversion leaves an empty string, so the status line never keeps the path of
        // the item selected before.
        if (!getPath || !getPath(reinterpret_cast<PCIDLIST_ABSOLUTE>(parameter), path)) path[0] = L'\0';
        SendMessageW(window, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

}  // namespace

std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& title, const std::wstring& startFolder) {
    static const auto browse = ProcAddress<SHBrowseForFolderWFn>(Shell32(), "SHBrowseForFolderW");
    const auto getPath = PathFromItemList();
    if (!browse || !getPath) return std::nullopt;

    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = kBrowseFolderFlags;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(startFolder.c_str());
    // Null after a cancel. Otherwise the item list belongs to the caller, and ItemList frees it on
    // each return below.
    const ItemList chosen(browse(&info));
    if (!chosen) return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    if (!getPath(chosen.get(), path)) return std::nullopt;
    return std::wstring(path);
}

}  // namespace qz
