/*
 * Maps a version number pair and a server flag to a display name, or gives back the name the
 * caller already has. IsServerEdition derives that flag from two registry texts, either of which
 * is enough.
 */
#include "system/WindowsName.h"

namespace qz {

bool IsServerEdition(const std::optional<std::wstring>& installationType,
                     const std::optional<std::wstring>& productName) {
    return (installationType && *installationType == L"Server") ||
           (productName && productName->find(L"Server") != std::wstring::npos);
}

std::wstring WindowsNameFor(unsigned major, unsigned minor, bool server,
                           std::wstring_view nameSoFar) {
    auto pick = [server](std::wstring_view client, std::wstring_view serverName) {
        return std::wstring(server ? serverName : client);
    };
    switch (major) {
    case 4:
        return L"Windows 9x";
    case 5:
        switch (minor) {
        case 0: return L"Windows 2000";
        case 1: return L"Windows XP";
        case 2: return pick(L"Windows XP", L"Windows Server 2003");
        }
        break;
    case 6:
        switch (minor) {
        case 0: return pick(L"Windows Vista", L"Windows Server 2008");
        case 1: return pick(L"Windows 7", L"Windows Server 2008 R2");
        case 2: return pick(L"Windows 8", L"Windows Server 2012");
        case 3: return pick(L"Windows 8.1", L"Windows Server 2012 R2");
        }
        // Only 6.4 to 6.9 get this name, as 0 to 3 have returned above; 6.10 and higher keep
        // `nameSoFar`.
        if (minor <= 9) return L"Windows 10";
        break;
    case 7:
        return L"Windows 10";
    }
    // Major 10 has no case either, so a reported 10.0 keeps the registry's product name.
    return std::wstring(nameSoFar);
}

}  // namespace qz
