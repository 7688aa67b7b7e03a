// Shell links (".lnk" files) through the shell's link object. The calling thread must be in a
// single-threaded apartment (the program entry's ComApartment); ole32 is loaded from the system
// folder at run time, as everywhere else.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace qz {

struct ShellLinkFields {
    std::wstring target;
    std::wstring arguments;
    std::wstring description;
    std::wstring workingFolder;  // empty: none
    std::wstring iconFile;       // empty: none (the shell shows the target's icon)
    int iconIndex = 0;
    int showCommand = SW_SHOWNORMAL;
};

enum class ShellLinkResult {
    Saved,
    NoLinkObject,  // the shell's link object could not be made (no COM, no shell)
    SaveFailed,
};

// Writes the link file `path`, replacing a file of that name.
ShellLinkResult SaveShellLink(const std::wstring& path, const ShellLinkFields& fields);

// The fields of an existing link file, read back through the link object; nullopt when it does
// not load. The target is as stored (not resolved).
[[nodiscard]] std::optional<ShellLinkFields> ReadShellLink(const std::wstring& path);

}  // namespace qz
