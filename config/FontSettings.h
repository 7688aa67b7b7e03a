// The font a setup can ship: the last "*.ttf" in its temporary folder, whose file name is taken
// as the face name, and the sizes and character set of "font.ini".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ini/IniDocument.h"

namespace qz {

// Full path of the last "*.ttf" file listed in `folder`, empty when there is none.
std::wstring FindCustomFontFile(const std::wstring& folder);

// The face name a font file stands for: its name without folder and without the last four
// characters (".ttf").
std::wstring FontFaceName(std::wstring_view fontFile);

// [Font] of "font.ini".
struct FontIniSettings {
    int32_t textSize = 8;    // the form font and the header band's page title
    int32_t headerSize = 10; // the big title of the welcome, language and finish pages
    int32_t charset = 1;     // Windows character set of all three; 1 = default character set
};
FontIniSettings ReadFontSettings(const IniDocument& fontIni);

}  // namespace qz
