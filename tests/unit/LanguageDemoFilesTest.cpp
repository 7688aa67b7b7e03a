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

// The accelerator letter of a caption ("&Next >" -> 'N'), 0 when there is none.
wchar_t Accelerator(const std::wstring& caption) {
    size_t p = caption.find(L'&');
    return p == std::wstring::npos || p + 1 >= caption.size() ? 0 : qz::UpperCase(caption.substr(p + 1, 1))[0];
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

TEST(LanguageDemoFiles, GermanIdentifiersAndDistinctAccelerators) {
    const IniDocument german = qz::LoadLanguageDocument(qz::LanguageFilePath(kDemoHeader, L"Deutsch"));
    EXPECT_EQ(german.ReadInteger(L"Info", L"id", 0), 1031);
    EXPECT_EQ(german.ReadString(L"Info", L"lng"), L"de");
    // The wizard's buttons (with the captions that replace Next on some pages) and the answers.
    for (const auto& set : {std::vector<int>{0, 1, 2, 3, 4, 7, 8, 9, 11}, std::vector<int>{5, 6}}) {
        std::set<wchar_t> seen;
        for (int number : set) {
            wchar_t key = Accelerator(german.ReadString(L"Buttons", std::to_wstring(number)));
            ASSERT_NE(key, 0) << number;
            EXPECT_TRUE(seen.insert(key).second) << "accelerator of button " << number << " used twice";
        }
    }
}
