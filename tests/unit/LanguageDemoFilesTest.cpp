// The demo's language files: every translation carries every key of the English sample with the
// same variables, arguments, line breaks and uninstaller placeholders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "config/LanguageFiles.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"

namespace fs = std::filesystem;
using qz::IniDocument;

namespace {

const std::wstring kDemoHeader = qz::WidenPath(QZ_SOURCE_DIR "/examples/demo/header");

// The "<Name>" variables of a text, sorted, each as often as it occurs.
std::vector<std::wstring> Variables(const std::wstring& text) {
    std::vector<std::wstring> names;
    for (size_t open = text.find(L'<'); open != std::wstring::npos; open = text.find(L'<', open + 1)) {
        size_t close = text.find(L'>', open);
        if (close == std::wstring::npos) break;
        std::wstring name = text.substr(open, close - open + 1);
        if (name.find(L' ') == std::wstring::npos) names.push_back(name);  // not "< &Back"
    }
    std::sort(names.begin(), names.end());
    return names;
}

size_t Count(const std::wstring& text, std::wstring_view what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::wstring::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

// The accelerator letter of a caption ("&Next >" -> 'N', "次へ(&N) >" -> 'N'), 0 when there is
// none. Upper case by hand for Latin-1 and Cyrillic: the native upper case knows ASCII only.
wchar_t Accelerator(const std::wstring& caption) {
    size_t p = caption.find(L'&');
    if (p == std::wstring::npos || p + 1 >= caption.size()) return 0;
    wchar_t c = caption[p + 1];
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x430 && c <= 0x44F)) return static_cast<wchar_t>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<wchar_t>(c - 0x50);
    return qz::UpperCase(std::wstring(1, c))[0];
}

}  // namespace

TEST(LanguageDemoFiles, TranslationsMatchTheEnglishSample) {
    const IniDocument english = qz::LoadLanguageDocument(qz::LanguageFilePath(kDemoHeader, L"English"));
    ASSERT_TRUE(english.SectionExists(L"Messages"));
    const auto languages = qz::ListLanguageNames(kDemoHeader);
    ASSERT_GE(languages.size(), 2u);
    for (const auto& language : languages) {
        SCOPED_TRACE(qz::EncodeUtf8(language));
        const std::wstring path = qz::LanguageFilePath(kDemoHeader, language);
        const std::string bytes = qz::ReadWholeFile(path).value_or("");
        ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << "UTF-8 with byte-order mark";
        for (size_t p = bytes.find('\n'); p != std::string::npos; p = bytes.find('\n', p + 1))
            ASSERT_TRUE(p > 0 && bytes[p - 1] == '\r') << "CR LF line ends, byte " << p;

        const IniDocument doc = qz::LoadLanguageDocument(path);
        EXPECT_NE(doc.ReadInteger(L"Info", L"id", 0), 0);
        EXPECT_FALSE(doc.ReadString(L"Info", L"lng").empty());
        for (const auto& section : english.Sections()) {
            if (qz::SameText(section, L"Info")) continue;
            for (const auto& key : english.Keys(section)) {
                SCOPED_TRACE(qz::EncodeUtf8(L"[" + section + L"] " + key));
                ASSERT_TRUE(doc.KeyExists(section, key));
                const std::wstring en = english.ReadString(section, key);
                const std::wstring text = doc.ReadString(section, key);
                EXPECT_FALSE(text.empty());
                EXPECT_EQ(Variables(text), Variables(en));
                EXPECT_EQ(Count(text, L"%s"), Count(en, L"%s"));
                EXPECT_EQ(Count(text, L"%n"), Count(en, L"%n"));
                EXPECT_EQ(Count(text, L"&") > 0, Count(en, L"&") > 0);
            }
        }
        for (const auto& section : doc.Sections())
            for (const auto& key : doc.Keys(section))
                EXPECT_TRUE(english.KeyExists(section, key)) << qz::EncodeUtf8(section + L" " + key);
    }
}

TEST(LanguageDemoFiles, IdentifiersAndDistinctAccelerators) {
    struct Case {
        std::wstring name;  // as the language page lists it
        int32_t id;         // Windows LANGID
        std::wstring lng;
    };
    const std::vector<Case> cases = {
        {L"English", 1033, L"en"},
        {L"Deutsch", 1031, L"de"},
        {L"Fran\u00E7ais", 1036, L"fr"},
        {L"Espa\u00F1ol", 3082, L"es"},
        {L"Italiano", 1040, L"it"},
        {L"Portugu\u00EAs (Brasil)", 1046, L"pt-BR"},
        {L"Nederlands", 1043, L"nl"},
        {L"Polski", 1045, L"pl"},
        {L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439", 1049, L"ru"},
        {L"\u65E5\u672C\u8A9E", 1041, L"ja"},
        {L"\u7B80\u4F53\u4E2D\u6587", 2052, L"zh-CN"},
    };
    // Every file of the folder is in the table, so that a new one gets its identifiers checked.
    auto names = qz::ListLanguageNames(kDemoHeader);
    std::sort(names.begin(), names.end());
    std::vector<std::wstring> expected;
    for (const auto& c : cases) expected.push_back(c.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    for (const auto& c : cases) {
        SCOPED_TRACE(qz::EncodeUtf8(c.name));
        const IniDocument doc = qz::LoadLanguageDocument(qz::LanguageFilePath(kDemoHeader, c.name));
        EXPECT_EQ(doc.ReadInteger(L"Info", L"id", 0), c.id);
        EXPECT_EQ(doc.ReadString(L"Info", L"lng"), c.lng);
        // The English sample's "&Browse..." shares its letter with "< &Back"; it stays as shipped.
        if (c.name == L"English") continue;
        // The wizard's buttons (with the captions that replace Next on some pages) and the answers.
        for (const auto& set : {std::vector<int>{0, 1, 2, 3, 4, 7, 8, 9, 11}, std::vector<int>{5, 6}}) {
            std::set<wchar_t> seen;
            for (int number : set) {
                wchar_t key = Accelerator(doc.ReadString(L"Buttons", std::to_wstring(number)));
                ASSERT_NE(key, 0) << number;
                EXPECT_TRUE(seen.insert(key).second) << "accelerator of button " << number << " used twice";
            }
        }
    }
}
