/*
 * Cuts and joins folder paths as plain text and formats byte counts. BrowseStartFolder climbs by
 * calling FolderPart repeatedly, and BrowsedFolder borrows the old last name through
 * LastFolderName. Nothing here looks at the disk: whether a folder exists is asked only through
 * the function passed in.
 */
#include "ui/FolderChoice.h"

namespace qz {

namespace {

bool IsDelimiter(wchar_t c) { return c == L'\\' || c == L':'; }

// Rounded half up to hundredths of `unit`, without floating point: exact for every int64 size.
std::wstring InUnits(int64_t bytes, int64_t unit, wchar_t separator, const wchar_t* suffix) {
    // Whole units and the remainder are scaled apart, so bytes * 100, which could overflow, is
    // never formed. For 1536 bytes in KB: 1 * 100 + (512 * 100 + 512) / 1024 = 150, shown as 1.50.
    const int64_t hundredths = bytes / unit * 100 + (bytes % unit * 100 + unit / 2) / unit;
    const int64_t fraction = hundredths % 100;
    std::wstring text = std::to_wstring(hundredths / 100);
    text += separator;
    text += static_cast<wchar_t>(L'0' + fraction / 10);
    text += static_cast<wchar_t>(L'0' + fraction % 10);
    return text + suffix;
}

}  // namespace

std::wstring FolderPart(std::wstring_view path) {
    const size_t last = path.find_last_of(L"\\:");
    if (last == std::wstring_view::npos) return {};
    // "C:\Demo" gives "C:\" and "\Demo" gives "\": a root keeps its backslash.
    if (path[last] == L'\\' && last > 0 && !IsDelimiter(path[last - 1]))
        return std::wstring(path.substr(0, last));
    // Reached for a colon or a root's backslash, so the delimiter stays: "C:Demo" gives "C:", and
    // "C:\" gives itself, which ends any climb at the root.
    return std::wstring(path.substr(0, last + 1));
}

std::wstring LastFolderName(std::wstring_view folder) {
    if (!folder.empty() && folder.back() == L'\\') folder.remove_suffix(1);
    const size_t last = folder.find_last_of(L"\\:");
    return std::wstring(last == std::wstring_view::npos ? folder : folder.substr(last + 1));
}

std::wstring BrowseStartFolder(std::wstring_view folder,
                               const std::function<bool(const std::wstring&)>& exists) {
    std::wstring start = FolderPart(folder);
    // For "C:\A\B\C" the candidates are "C:\A\B", "C:\A" and "C:\".
    for (int step = 0; step < 2 && !exists(start); ++step) start = FolderPart(start);
    return start;
}

std::optional<std::wstring> BrowsedFolder(std::wstring_view previous, std::wstring_view browsed, int mode) {
    if (browsed.size() < 2) return std::nullopt;
    std::wstring folder(browsed);
    // Dropped first so that appending does not double it: "D:\" with the previous folder "C:\Demo"
    // becomes "D:" and then "D:\Demo".
    if (folder.back() == L'\\') folder.pop_back();
    if (mode == kSelectFolderAppendName) {
        folder += L'\\';
        folder += LastFolderName(previous);
    } else if (mode == kSelectFolderDriveRoot) {
        const size_t first = folder.find(L'\\');
        if (first != std::wstring::npos) folder.resize(first + 1);
    }
    // "D:" alone would mean the current folder of that drive, not its root.
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
    return folder;
}

std::wstring FormatSize(int64_t bytes, wchar_t decimalSeparator) {
    constexpr int64_t kKilo = 1024, kMega = kKilo * 1024, kGiga = kMega * 1024;
    // Division truncates toward zero, so a negative size fails all three tests and reaches the
    // bytes line.
    if (bytes / kGiga > 0) return InUnits(bytes, kGiga, decimalSeparator, L" GB");
    if (bytes / kMega > 0) return InUnits(bytes, kMega, decimalSeparator, L" MB");
    if (bytes / kKilo > 0) return InUnits(bytes, kKilo, decimalSeparator, L" KB");
    if (bytes == 0) return L"0 byte";
    return std::to_wstring(bytes) + L" bytes";
}

}  // namespace qz
