// Loading of Windows DLLs from the system folder only. A setup is often started from a downloads
// folder, where a planted "version.dll" or "wininet.dll" would otherwise be loaded in place of
// the system's copy and run with the setup's (administrator) rights.
#pragma once
#include <windows.h>

#include <string>
#include <utility>

namespace qz {

enum class DllSearchRestriction {
    SystemFolderOnly,     // later loads by name search the system folder only
    CurrentFolderRemoved, // older Windows: only the current folder is taken out of the search
    None,                 // neither entry point exists (Windows XP before SP1)
};

// The first thing the engine does: restricts where DLLs loaded from now on are searched.
DllSearchRestriction RestrictDllSearchToSystem();

// The folder that holds this process's system DLLs. For a 32-bit process on 64-bit Windows this
// is SysWOW64 by its real name, so that loads also work while file-system redirection is off.
[[nodiscard]] std::wstring SystemLibraryFolder();

// kernel32, which every process has loaded: for entry points that older Windows lack.
[[nodiscard]] HMODULE Kernel32();

// A loaded DLL, freed with its owner.
class ModuleHandle {
public:
    ModuleHandle() = default;
    explicit ModuleHandle(HMODULE module) : module_(module) {}
    ~ModuleHandle() { Reset(); }
    ModuleHandle(const ModuleHandle&) = delete;
    ModuleHandle& operator=(const ModuleHandle&) = delete;
    ModuleHandle(ModuleHandle&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
    ModuleHandle& operator=(ModuleHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            module_ = std::exchange(other.module_, nullptr);
        }
        return *this;
    }

    explicit operator bool() const { return module_ != nullptr; }
    HMODULE Get() const { return module_; }
    void Reset() {
        if (module_) FreeLibrary(std::exchange(module_, nullptr));
    }

private:
    HMODULE module_ = nullptr;
};

// Loads `fileName` (for example L"version.dll") by its full path in SystemLibraryFolder(); the
// DLLs it depends on are searched from that folder too. An empty handle when it fails.
[[nodiscard]] ModuleHandle LoadSystemLibrary(const std::wstring& fileName);

// The export `name` of `module` as a function pointer of type F (declare F with WINAPI), or
// nullptr when the module or the export is missing.
template <class F>
[[nodiscard]] F ProcAddress(HMODULE module, const char* name) {
    if (!module) return nullptr;
    // Through the generic function-pointer type, which converts to any other without warning.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace qz
