/*
 * Checks the mapping from a reported Windows version and two optional hints to a display name.
 * Each case runs through two functions: IsServerEdition reduces the hints to a flag, and
 * WindowsNameFor combines that flag with the version numbers and a fallback name.
 */
#include "system/WindowsName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qz {
namespace {

struct NameCase {
    unsigned major;
    unsigned minor;
    // nullopt stands for a hint that is not available, which both functions under test have to
    // cope with.
    std::optional<std::wstring> installationType;
    std::optional<std::wstring> productName;
    std::wstring expected;
};

TEST(WindowsNameTest, NamesTheReportedVersion) {
    const std::wstring unknown(kUnknownWindowsName);
    // Either hint is enough for a server: 6.1 with type "Server" is one although its product name
    // lacks the word, and 6.0 without a type is one through its product name. The type must match
    // as a whole, so "Server Core" does not count, while the product name just has to contain
    // "Server".
    const NameCase cases[] = {
        {4, 10, std::nullopt, std::nullopt, L"Windows 9x"},
        {5, 0, L"Server", L"Microsoft Windows 2000", L"Windows 2000"},
        {5, 1, std::nullopt, L"Microsoft Windows XP", L"Windows XP"},
        // XP x64 reports 5.2 under a client product name.
        {5, 2, std::nullopt, L"Microsoft Windows XP", L"Windows XP"},
        {5, 2, std::nullopt, L"Microsoft Windows Server 2003", L"Windows Server 2003"},
        {5, 3, std::nullopt, L"Some Windows", L"Some Windows"},
        {6, 0, L"Client", L"Windows Vista (TM) Ultimate", L"Windows Vista"},
        {6, 0, std::nullopt, L"Windows Server (R) 2008", L"Windows Server 2008"},
        {6, 1, L"Client", L"Windows 7 Professional", L"Windows 7"},
        {6, 1, L"Server", L"Windows 2008 R2", L"Windows Server 2008 R2"},
        {6, 2, std::nullopt, L"Windows 8", L"Windows 8"},
        {6, 2, L"Server", L"Windows Server 2012 Standard", L"Windows Server 2012"},
        // Windows 10 reports 6.3 to an engine that declares compatibility up to 8.1.
        {6, 3, L"Client", L"Windows 10 Pro", L"Windows 8.1"},
        {6, 3, L"Server", L"Windows Server 2016 Datacenter", L"Windows Server 2012 R2"},
        {6, 4, L"Server", L"Windows Server 2016", L"Windows 10"},
        {6, 9, std::nullopt, std::nullopt, L"Windows 10"},
        {6, 10, std::nullopt, L"Registry Name", L"Registry Name"},
        {7, 0, L"Server", std::nullopt, L"Windows 10"},
        {10, 0, L"Client", L"Windows 10 Pro", L"Windows 10 Pro"},
        {10, 0, std::nullopt, std::nullopt, unknown},
        {3, 51, std::nullopt, std::nullopt, unknown},
        // Both hints are case-sensitive: neither "server" nor "SERVER" makes a server.
        {6, 1, L"server", L"Windows SERVER 7", L"Windows 7"},
        {6, 1, L"Server Core", L"Windows 7", L"Windows 7"},
    };
    for (const auto& c : cases) {
        bool server = IsServerEdition(c.installationType, c.productName);
        // Versions without a name of their own return this text unchanged: 5.3 gives "Some
        // Windows", and 10.0 gives the product name or, without one, the unknown name.
        std::wstring nameSoFar = c.productName.value_or(unknown);
        EXPECT_EQ(WindowsNameFor(c.major, c.minor, server, nameSoFar), c.expected)
            << c.major << "." << c.minor << " " << testing::PrintToString(c.productName);
    }
}

}  // namespace
}  // namespace qz
