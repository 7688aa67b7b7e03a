/*
 * Finds the shipped font, derives its face name from the file name alone without opening the file,
 * and reads the "font.ini" values over the defaults of FontIniSettings.
 */
#include "config/FontSettings.h"

#include "config/LanguageFiles.h"
#include "platform/FileIO.h"

namespace qz {

std::wstring FindCustomFontFile(const std::wstring& folder) {
    auto fonts = ListFilesWithSuffix(folder, L".ttf");
    return fonts.empty() ? std::wstring() : JoinPath(folder, fonts.back());
}

std::wstring FontFaceName(std::wstring_view fontFile) {
    std::wstring name = ExtractFileName(fontFile);
    // "Arial.ttf" gives "Arial"; a name of four characters or fewer gives an empty one, where a
    // plain subtraction could wrap.
    name.resize(name.size() > 4 ? name.size() - 4 : 0);
    return name;
}

FontIniSettings ReadFontSettings(const IniDocument& fontIni) {
    FontIniSettings s;
    s.textSize = fontIni.ReadInteger(L"Font", L"TextSize", s.textSize);
    s.headerSize = fontIni.ReadInteger(L"Font", L"HeaderSize", s.headerSize);
    s.charset = fontIni.ReadInteger(L"Font", L"Charset", s.charset);
    return s;
}

}  // namespace qz
