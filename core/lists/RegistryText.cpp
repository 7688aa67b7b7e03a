#include "core/lists/RegistryText.h"

#include "core/text/TextCodec.h"

namespace qz {

std::optional<std::wstring> RegistryStringText(uint32_t type, std::span<const uint8_t> data) {
    if (type != kRegistryString && type != kRegistryExpandableString) return std::nullopt;
    // Stored strings normally end with their terminator, and the text ends at the first one.
    size_t end = 0;
    while (end + 1 < data.size() && (data[end] | data[end + 1]) != 0) end += 2;
    return DecodeUtf16LE({reinterpret_cast<const char*>(data.data()), end});
}

std::vector<uint8_t> RegistryStringData(std::wstring_view text) {
    const std::string units = EncodeUtf16LE(text);
    std::vector<uint8_t> data(units.begin(), units.end());
    data.insert(data.end(), {0, 0});
    return data;
}

}  // namespace qz
