/*
 * Reads file versions and dates and decides from them whether a payload file replaces an installed
 * one. IsNewerFile compares versions first and turns to dates only when both versions are empty.
 * The version functions come from version.dll, loaded on first use and shared through Api;
 * failures show up as an empty text or a date of 0.
 */
#include "system/FileVersion.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/SystemLibrary.h"
#include "platform/ZipFile.h"

namespace qz {

namespace {

using GetFileVersionInfoSizeWFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using GetFileVersionInfoWFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
using VerQueryValueWFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

// version.dll stays loaded for the rest of the run once a version was asked for: the file
// phase asks once per file.
struct VersionApi {
    // Must stay the first member: members are initialized in order of declaration, and the
    // pointers below are looked up in this module.
    ModuleHandle module = LoadSystemLibrary(L"version.dll");
    GetFileVersionInfoSizeWFn infoSize =
        ProcAddress<GetFileVersionInfoSizeWFn>(module.Get(), "GetFileVersionInfoSizeW");
    GetFileVersionInfoWFn info =
        ProcAddress<GetFileVersionInfoWFn>(module.Get(), "GetFileVersionInfoW");
    VerQueryValueWFn query = ProcAddress<VerQueryValueWFn>(module.Get(), "VerQueryValueW");

    bool Usable() const { return infoSize && info && query; }
};

// The static is built once, so a failed load is remembered too and not tried again for the next
// file.
const VersionApi& Api() {
    static const VersionApi api;
    return api;
}

// The date of the current file's archive entry; 0 when the archive cannot be read.
LocalDateTime ArchiveEntryDate(const std::wstring& tempDir) {
    if (tempDir.empty()) return 0;
    ZipFile archive;
    uint16_t dosDate = 0, dosTime = 0;
    // Entry 0 supplies the date, whatever its name.
    if (!archive.Open(tempDir + L"\\qzfile.dat") || !archive.Reader().EntryDateTime(0, dosDate, dosTime))
        return 0;
    return DosDateTimeToLocal(dosDate, dosTime);
}

}  // namespace

std::wstring GetFileVersionText(const std::wstring& path) {
    const VersionApi& api = Api();
    if (!api.Usable()) return {};
    DWORD ignored = 0;
    DWORD size = api.infoSize(path.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<BYTE> block(size);
    if (!api.info(path.c_str(), 0, size, block.data())) return {};
    void* fixed = nullptr;
    UINT length = 0;
    // The query returns a pointer into the block, not a copy, so the block must outlive the use of
    // the result. The length check guards against a resource too short for the structure.
    if (!api.query(block.data(), L"\\", &fixed, &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO))
        return {};
    const auto& info = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
    // Each 32-bit half holds two numbers, the high word first: 0x00060001 and 0x1DB1446A give
    // "6.1.7601.17514".
    return std::to_wstring(HIWORD(info.dwFileVersionMS)) + L"." +
           std::to_wstring(LOWORD(info.dwFileVersionMS)) + L"." +
           std::to_wstring(HIWORD(info.dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(info.dwFileVersionLS));
}

LocalDateTime GetFileDate(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A folder counts as unreadable, although it has a write time.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    FILETIME local;
    WORD dosDate = 0, dosTime = 0;
    // The DOS form starts at 1980, so an earlier write time fails here and gives 0.
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
        !FileTimeToDosDateTime(&local, &dosDate, &dosTime))
        return 0;
    return DosDateTimeToLocal(dosDate, dosTime);
}

bool IsNewerFile(const std::wstring& newFile, const std::wstring& installedFile, const std::wstring& setupTempDir) {
    // A file without a version resource passes an empty text to ParseVersion.
    const Version newVersion = ParseVersion(GetFileVersionText(newFile));
    const Version installedVersion = ParseVersion(GetFileVersionText(installedFile));
    // With false as last argument, equal versions do not count as newer.
    if (CompareVersions(newVersion, installedVersion, false)) return true;
    // An equal or older version never replaces, whatever the dates.
    if (newVersion != Version{} || installedVersion != Version{}) return false;
    // Both dates went through the same DOS conversion, so they compare in the same two-second
    // steps. Equal dates return false and keep the installed file.
    return GetFileDate(installedFile) < ArchiveEntryDate(setupTempDir);
}

}  // namespace qz
