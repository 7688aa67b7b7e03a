#include "MachineSnapshot.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

#include "TestSetups.h"
#include "WineHarness.h"
#include "core/text/TextCodec.h"

namespace fs = std::filesystem;

namespace qz::e2e {
using Strings = std::vector<std::string>;

static bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// ---- the prefix as a snapshot ---------------------------------------------------------------

// Every file and folder under the folders an installation touches, with the files' bytes: a
// path relative to drive_c, "/" for a folder, else the contents.
using FileSnapshot = std::map<std::string, std::string>;

static void AddTree(const fs::path& root, const fs::path& base, FileSnapshot& snapshot) {
    std::error_code error;
    if (!fs::exists(root, error)) return;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string relative = fs::relative(it->path(), base, error).generic_string();
        if (it->is_symlink(error)) {
            snapshot[relative] = "-> " + fs::read_symlink(it->path(), error).string();
            it.disable_recursion_pending();
        } else if (it->is_directory(error)) {
            snapshot[relative] = "/";
        } else {
            snapshot[relative] = ReadBytes(it->path());
        }
    }
}

FileSnapshot SnapshotFiles() {
    const fs::path driveC = Wine().prefix / "drive_c";
    FileSnapshot snapshot;
    // The program folders, the profiles (desktop, start menu, application data, temporary
    // folder), the common start menu, and the fonts. The system folder is left out: no action
    // of the project writes there.
    for (const char* folder : {"Program Files", "Program Files (x86)", "ProgramData", "users", "windows/Fonts"})
        AddTree(driveC / folder, driveC, snapshot);
    return snapshot;
}

// The registry as `regedit /E` exports HKEY_LOCAL_MACHINE (the classes and both views among it:
// the 32-bit one is its Wow6432Node) and HKEY_CURRENT_USER: each key's name with its value lines,
// the lines of a value that goes on over several lines joined. Wine's own writing of the
// registry files (their timestamps) plays no part.
using RegistrySnapshot = std::map<std::string, Strings>;

static void AddExport(const fs::path& file, RegistrySnapshot& snapshot) {
    const std::string bytes = ReadBytes(file);
    const qz::DecodedText text = qz::DecodeText(bytes, qz::TextEncoding::Ansi);
    const std::string utf8 = qz::EncodeUtf8(text.text);
    std::string key, pending;
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos) end = utf8.size();
        std::string line = utf8.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!pending.empty()) {
            line.erase(0, line.find_first_not_of(' '));
            line = pending + line;
            pending.clear();
        }
        if (!line.empty() && line.back() == '\\' && line.front() != '[') {
            line.pop_back();
            pending = line;
            continue;
        }
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            key = line.substr(1, line.size() - 2);
            snapshot[key];
        } else if (!line.empty() && !key.empty()) {
            snapshot[key].push_back(line);
        }
    }
}

RegistrySnapshot SnapshotRegistry(const fs::path& scratch) {
    RegistrySnapshot snapshot;
    for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
        const fs::path file = scratch / (std::string(root) + ".reg");
        fs::remove(file);
        const RunResult r = RunWine("regedit", {"/E", ToWinePath(file), root}, 120);
        if (r.exitStatus != 0 || !fs::exists(file)) throw std::runtime_error("regedit /E failed: " + r.errors);
        AddExport(file, snapshot);
    }
    return snapshot;
}

// What Windows and Wine change by themselves while programs run, and what the uninstaller
// leaves on purpose. Each exclusion says why.
static bool ExcludedFile(const std::string& path) {
    const std::string lower = [&] {
        std::string s = path;
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    }();
    // The uninstaller's log in the user's temporary folder, which the test asks for.
    return lower.ends_with("/temp/qzuninstalllog.txt");
}

static bool ExcludedKey(const std::string& key) {
    static const char* const kExcluded[] = {
        // Wine's font cache keeps an entry for every font it has seen, also after the font is
        // taken out and its file deleted.
        "HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Cache",
        // Wine keeps the system parameters that programs read during a session (the mouse's,
        // when a box opens).
        "HKEY_CURRENT_USER\\Software\\Wine\\Temporary System Parameters",
        // Wine's console host writes its default settings when the first console program of
        // the prefix runs (here the commands' cmd.exe).
        "HKEY_CURRENT_USER\\Console",
    };
    return std::any_of(std::begin(kExcluded), std::end(kExcluded),
                       [&](const char* prefix) { return StartsWithNoCase(key, prefix); });
}

template <class Map, class Describe>
static Strings Differences(const Map& before, const Map& after, Describe describe) {
    Strings differences;
    for (const auto& [name, value] : before) {
        const auto found = after.find(name);
        if (found == after.end())
            differences.push_back("gone: " + name);
        else if (found->second != value)
            differences.push_back("changed: " + name + describe(value, found->second));
    }
    for (const auto& [name, value] : after)
        if (!before.count(name)) differences.push_back("new: " + name + describe(typename Map::mapped_type(), value));
    return differences;
}

Strings FileDifferences(const FileSnapshot& before, const FileSnapshot& after) {
    FileSnapshot b, a;
    for (const auto& [path, bytes] : before)
        if (!ExcludedFile(path)) b[path] = bytes;
    for (const auto& [path, bytes] : after)
        if (!ExcludedFile(path)) a[path] = bytes;
    return Differences(b, a, [](const std::string&, const std::string&) { return std::string(); });
}

Strings RegistryDifferences(const RegistrySnapshot& before, const RegistrySnapshot& after) {
    const auto filtered = [](const RegistrySnapshot& snapshot) {
        RegistrySnapshot kept;
        for (const auto& [key, lines] : snapshot) {
            if (ExcludedKey(key)) continue;
            Strings& values = kept[key];
            values = lines;
            std::sort(values.begin(), values.end());
        }
        return kept;
    };
    return Differences(filtered(before), filtered(after), [](const Strings& was, const Strings& is) {
        std::string text;
        for (const std::string& line : was)
            if (std::find(is.begin(), is.end(), line) == is.end()) text += "\n  - " + line;
        for (const std::string& line : is)
            if (std::find(was.begin(), was.end(), line) == was.end()) text += "\n  + " + line;
        return text;
    });
}

MachineSnapshot SnapshotMachine(const fs::path& scratch) { return {SnapshotFiles(), SnapshotRegistry(scratch)}; }

std::string MachineDifferences(const MachineSnapshot& before, const MachineSnapshot& after) {
    std::string text;
    for (const std::string& line : FileDifferences(before.files, after.files)) text += line + "\n";
    for (const std::string& line : RegistryDifferences(before.registry, after.registry)) text += line + "\n";
    return text;
}

}  // namespace qz::e2e
