// A setup project as the author writes it: a folder that holds "qzsetup.ini" and "header/".
//
// "qzsetup.ini" is the configuration as the engine reads it, except that each [Files] entry
// names the file to ship instead of its archive size:
//     Destination?Source?Overwrite?Uninstall
// Source is relative to the project folder ("\" and "/" both separate folders). The [Files]
// keys are taken in file order and renumbered from 0; a key with an empty value stays an
// empty entry without an archive. Every file under "header/" becomes an entry of the header
// archive under its path relative to that folder.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/Diagnostics.h"
#include "core/ini/IniDocument.h"

namespace qz::build {

inline constexpr std::wstring_view kConfigName = L"qzsetup.ini";
inline constexpr std::wstring_view kHeaderFolderName = L"header";

struct FileItem {
    std::wstring key;   // as written in the project
    int line = 0;
    bool empty = true;  // an empty key: no archive, no fields
    std::wstring destination;
    std::wstring sourceField;  // as written
    std::wstring overwrite;
    std::wstring uninstall;
    std::wstring source;  // the resolved path of the file to ship
    uint64_t size = 0;
    // A program the builder adds (the uninstaller): a signed setup carries it signed as well.
    bool signWithSetup = false;
};

struct HeaderItem {
    std::string name;   // entry name, UTF-8 with "/" between folders
    std::wstring path;
    uint64_t size = 0;
};

struct Project {
    std::wstring folder;
    std::wstring configPath;
    int64_t configTime = 0;  // modification time of the project's "qzsetup.ini"
    IniDocument config;      // as the author wrote it
    std::vector<FileItem> files;       // in the order of the generated keys 0, 1, ...
    std::vector<HeaderItem> header;    // sorted by name
};

// The size of a file to ship, or nullopt when it cannot be read.
std::optional<uint64_t> SizeOfFile(const std::wstring& path);
using SourceSize = std::function<std::optional<uint64_t>(const std::wstring& path)>;

// Reads the configuration text `bytes` of the project in `project.folder` (UTF-8, with or
// without byte-order mark) into `project`: the document, the [Files] entries with each source
// resolved against the folder and measured by `sourceSize`, and the checks of the list sections
// and of repeated names. Errors and warnings go to `diagnostics`, tied to `project.configPath`.
void ReadProjectConfig(Project& project, std::string_view bytes, const SourceSize& sourceSize,
                       Diagnostics& diagnostics);

// Reads and checks a project. Errors make it unusable (nullopt); warnings point at entries
// that the engine would silently ignore. Both go to `diagnostics`.
std::optional<Project> LoadProject(const std::wstring& folder, Diagnostics& diagnostics);

}  // namespace qz::build
