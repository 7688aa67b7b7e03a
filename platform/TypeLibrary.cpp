/*
 * Registers type libraries and removes their registration through oleaut32 functions looked up at
 * run time. Both operations first load the library from its file. Removal then takes the identity
 * from the library's attributes and asks IsRegistered before it calls UnRegisterTypeLib, so the
 * file must still be there at that point.
 */
#include "platform/TypeLibrary.h"

#include <windows.h>
#include <oleauto.h>

#include <memory>

#include "platform/FileIO.h"
#include "platform/SystemLibrary.h"

namespace qz {
namespace {

// A type library is a COM object, so its owner gives back a reference instead of deleting it.
struct ReleaseTypeLib {
    void operator()(ITypeLib* library) const { library->Release(); }
};
using TypeLibPtr = std::unique_ptr<ITypeLib, ReleaseTypeLib>;

using LoadTypeLibFn = HRESULT(WINAPI*)(LPCOLESTR, ITypeLib**);
using RegisterTypeLibFn = HRESULT(WINAPI*)(ITypeLib*, LPCOLESTR, LPCOLESTR);
using UnRegisterTypeLibFn = HRESULT(WINAPI*)(REFGUID, WORD, WORD, LCID, SYSKIND);
using QueryPathOfRegTypeLibFn = HRESULT(WINAPI*)(REFGUID, USHORT, USHORT, LCID, BSTR*);
using SysFreeStringFn = void(WINAPI*)(BSTR);

// The static handle keeps oleaut32 loaded, which the function pointers cached below depend on.
HMODULE OleAut32() {
    static const ModuleHandle oleaut32 = LoadSystemLibrary(L"oleaut32.dll");
    return oleaut32.Get();
}

// The library of `path`; empty when it cannot be loaded.
TypeLibPtr LoadTypeLibrary(const std::wstring& path) {
    static const auto load = ProcAddress<LoadTypeLibFn>(OleAut32(), "LoadTypeLib");
    ITypeLib* loaded = nullptr;
    if (!load || FAILED(load(path.c_str(), &loaded))) return TypeLibPtr();
    return TypeLibPtr(loaded);
}

// Whether the identity is registered at all; true when that cannot be told, so that the
// removal is tried.
bool IsRegistered(const TLIBATTR& attributes) {
    static const auto queryPath = ProcAddress<QueryPathOfRegTypeLibFn>(OleAut32(), "QueryPathOfRegTypeLib");
    static const auto freeString = ProcAddress<SysFreeStringFn>(OleAut32(), "SysFreeString");
    // Both are needed before asking: without SysFreeString the returned path could not be freed.
    if (!queryPath || !freeString) return true;
    BSTR registered = nullptr;
    if (FAILED(queryPath(attributes.guid, attributes.wMajorVerNum, attributes.wMinorVerNum, attributes.lcid, &registered)))
        return false;
    // Only the success of the query matters; the path string belongs to the caller and is freed
    // unused.
    freeString(registered);
    return true;
}

}  // namespace

bool RegisterTypeLibraryFile(const std::wstring& path) {
    static const auto registerLibrary = ProcAddress<RegisterTypeLibFn>(OleAut32(), "RegisterTypeLib");
    if (!registerLibrary) return false;
    const TypeLibPtr library = LoadTypeLibrary(path);
    if (!library) return false;
    const std::wstring helpFolder = ExtractFileDir(path);
    return SUCCEEDED(registerLibrary(library.get(), path.c_str(), helpFolder.c_str()));
}

bool UnregisterTypeLibraryFile(const std::wstring& path) {
    static const auto unregister = ProcAddress<UnRegisterTypeLibFn>(OleAut32(), "UnRegisterTypeLib");
    if (!unregister) return false;
    const TypeLibPtr library = LoadTypeLibrary(path);
    if (!library) return false;
    TLIBATTR* attributes = nullptr;
    if (FAILED(library->GetLibAttr(&attributes)) || !attributes) return false;
    // One that is not registered (taken back by a run that ended early) is left alone.
    if (!IsRegistered(*attributes)) {
        // The attributes belong to the library and must go back to it while `library` still holds
        // it, so this exit releases them as well.
        library->ReleaseTLibAttr(attributes);
        return true;
    }
    const HRESULT result = unregister(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                                      attributes->lcid, attributes->syskind);
    // Released only after the call above, which reads the GUID, version, locale and platform from
    // them.
    library->ReleaseTLibAttr(attributes);
    return SUCCEEDED(result);
}

}  // namespace qz
