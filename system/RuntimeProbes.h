// Which versions of the common runtimes the machine has: the .NET Framework, Adobe Reader, the
// Java runtime, Internet Explorer, SQL Server Compact and SQL Server. The requirement checks
// compare the answers with the minimum versions the configuration names. Every probe reads
// HKEY_LOCAL_MACHINE afresh, read-only, so a runtime that an installer has just added is seen by
// the next check; `setup64Bit` chooses the setup's own registry view (the 64-bit one for a
// 64-bit setup).
#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/versions/RuntimeVersion.h"

namespace qz {

// Level tables: a level code is an index into its table, -1 means not installed. The
// configuration stores required levels as these indexes, so the order never changes.
inline constexpr std::array<std::wstring_view, 12> DotNetNames{
    L"1.0",     L"1.1",        L"2.0",      L"3.0", L"3.5",   L"3.5 SP1 Client",
    L"3.5 SP1", L"4.0 Client", L"4.0 Full", L"4.5", L"4.5.1", L"4.5.2",
};
inline constexpr std::array<std::wstring_view, 4> SqlCompactNames{L"3.5", L"3.5 SP1", L"3.5 SP2", L"4.0"};
inline constexpr std::array<std::wstring_view, 15> SqlServerNames{
    L"2005",        L"2005 SP1",    L"2005 SP2", L"2005 SP3", L"2005 SP4",
    L"2008",        L"2008 SP1",    L"2008 SP2", L"2008 SP3", L"2008 R2",
    L"2008 R2 SP1", L"2008 R2 SP2", L"2012",     L"2012 SP1", L"2014",
};

inline constexpr int kNotInstalled = -1;

// The name of `level` in its table; empty for a level outside it (not installed, or a
// configured level the table does not know).
[[nodiscard]] inline std::wstring_view LevelName(std::span<const std::wstring_view> names, int level) {
    return level >= 0 && static_cast<size_t>(level) < names.size() ? names[level] : std::wstring_view();
}

// Level into DotNetNames, or kNotInstalled.
[[nodiscard]] int GetDotNetLevel(bool setup64Bit);
// The newest Reader as major and first minor digit ("11.0"); "0.0" when none. Always the
// 32-bit registry view: Reader registers itself there on 64-bit Windows as well.
[[nodiscard]] std::wstring GetReaderVersion();
// The newest Java runtime of the 1.x naming as "1.8"; "0.0" when none.
[[nodiscard]] std::wstring GetJavaVersion(bool setup64Bit);
// Internet Explorer's version as the registry holds it; empty when not found.
[[nodiscard]] std::wstring GetIEVersion(bool setup64Bit);
// Level into SqlCompactNames, or kNotInstalled.
[[nodiscard]] int GetSqlCompactLevel(bool setup64Bit);
// Level into SqlServerNames (client tools, else an Express instance), or kNotInstalled.
[[nodiscard]] int GetSqlServerLevel(bool setup64Bit);

}  // namespace qz
