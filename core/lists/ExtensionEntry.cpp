/*
 * Splits an entry into its five fields and checks the form of an icon index.
 */
#include "core/lists/ExtensionEntry.h"

#include <vector>

#include "core/lists/EntryList.h"

namespace qz {

std::optional<ExtensionEntry> SplitExtensionEntry(std::wstring_view entry) {
    std::vector<std::wstring> f = SplitEntry(entry, kEntrySeparator);
    if (f.size() != 5) return std::nullopt;
    return ExtensionEntry{std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]), std::move(f[4])};
}

bool IsIconIndex(std::wstring_view text) {
    // Takes off one minus only: in "--1" the second one fails the digit test.
    if (text.starts_with(L'-')) text.remove_prefix(1);
    // A lone "-" is empty by now.
    if (text.empty() || text.size() > 10) return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9') return false;
    return true;
}

}  // namespace qz
