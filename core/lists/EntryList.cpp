#include "core/lists/EntryList.h"

namespace qz {

std::vector<std::wstring> SplitEntry(std::wstring_view entry, std::wstring_view separator) {
    std::vector<std::wstring> fields;
    if (entry.empty()) return fields;
    std::wstring current;
    auto flush = [&] { fields.push_back(std::move(current)); current.clear(); };
    size_t i = 0;
    while (i < entry.size()) {
        if (!separator.empty() && entry.compare(i, separator.size(), separator) == 0) {
            flush();
            i += separator.size();
        } else if (entry[i] == L'\r' || entry[i] == L'\n') {
            // Line breaks inside a value end a field just like a separator does.
            flush();
            if (entry[i] == L'\r' && i + 1 < entry.size() && entry[i + 1] == L'\n') ++i;
            ++i;
        } else {
            current.push_back(entry[i++]);
        }
    }
    // A separator at the very end opens no further field.
    bool endsWithBreak = entry.ends_with(separator) || entry.back() == L'\r' || entry.back() == L'\n';
    if (!endsWithBreak) flush();
    return fields;
}

}  // namespace qz
