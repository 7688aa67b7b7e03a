// How the setup names the running Windows from the version numbers that Windows reports to it
// and what the registry says about the edition. No Win32 calls, so it is tested natively.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qz {

// The name when neither the registry nor the version numbers give one (spelling kept: the
// configuration's allowed-versions keys and the language files use it as it is).
inline constexpr std::wstring_view kUnknownWindowsName = L"Windows Unknow";

// A server edition: InstallationType is exactly "Server", or the product name contains
// "Server" (both case-sensitive). A missing value counts as no hint.
[[nodiscard]] bool IsServerEdition(const std::optional<std::wstring>& installationType,
                                   const std::optional<std::wstring>& productName);

// The name for the reported version; combinations the table does not know keep `nameSoFar`
// (the registry's product name, or kUnknownWindowsName).
[[nodiscard]] std::wstring WindowsNameFor(unsigned major, unsigned minor, bool server,
                                         std::wstring_view nameSoFar);

}  // namespace qz
