// The shipped font: the last "*.ttf" of SetupTempDir is added to the system's fonts and names the
// form's font, "font.ini" sets sizes and character set, and the end of the run removes it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "InstalledFonts.h"
#include "LanguageRunTest.h"
#include "LanguageTestFont.h"
#include "config/Language.h"
#include "core/text/TextCodec.h"

namespace {

using qz::testing_support::FaceInstalled;

class LanguageFont : public qz::testing_support::LanguageRunTest {
protected:
    void TearDown() override {
        qz::RemoveCustomFont();
        LanguageRunTest::TearDown();
    }
};

TEST_F(LanguageFont, LastListedFontIsAddedAndNamesTheFormFont) {
    Put(L"QzLangBeta.ttf", qz::testing_support::TinyFont(L"QzLangBeta"));
    Put(L"QzLangAlpha.ttf", qz::testing_support::TinyFont(L"QzLangAlpha"));
    ASSERT_TRUE(qz::ApplyCustomFont());

    EXPECT_EQ(qz::Run().CustomFontFile, PathOf(L"QzLangBeta.ttf"));
    EXPECT_TRUE(FaceInstalled(L"QzLangBeta"));
    EXPECT_FALSE(FaceInstalled(L"QzLangAlpha"));
    EXPECT_EQ(Look().font.name, L"QzLangBeta");
    EXPECT_EQ(Look().mainTitleFont.name, L"QzLangBeta");
    EXPECT_EQ(Look().pageTitleFont.name, L"QzLangBeta");
    // Without "font.ini" the sizes stay the form's own.
    EXPECT_EQ(Look().font.size, qz::FontSpec{}.size);

    qz::RemoveCustomFont();
    EXPECT_FALSE(FaceInstalled(L"QzLangBeta"));
    EXPECT_EQ(qz::Run().CustomFontFile, L"");
    qz::RemoveCustomFont();  // a second call has nothing left to do
}

TEST_F(LanguageFont, FontIniSetsSizesAndCharacterSet) {
    struct Case {
        std::string ini;
        int32_t textSize, headerSize, charset;
    };
    const Case cases[] = {
        {"[Font]\r\nTextSize=11\r\nHeaderSize=15\r\nCharset=204\r\n", 11, 15, 204},
        {"", 8, 10, 1},  // present but empty: the documented defaults
        {qz::EncodeText(L"[Font]\r\nTextSize=9\r\n", qz::TextEncoding::Utf16LE), 9, 10, 1},
    };
    for (const auto& c : cases) {
        Look().font = {L"Tahoma", 99, 99};
        Look().mainTitleFont = Look().pageTitleFont = Look().font;
        Put(L"font.ini", c.ini);
        ASSERT_TRUE(qz::ApplyCustomFont());
        EXPECT_EQ(qz::Run().CustomFontFile, L"");
        EXPECT_EQ(Look().font.name, L"Tahoma");  // no font file: the name stays
        EXPECT_EQ(Look().font.size, c.textSize);
        EXPECT_EQ(Look().pageTitleFont.size, c.textSize);
        EXPECT_EQ(Look().mainTitleFont.size, c.headerSize);
        for (const auto* font : {&Look().font, &Look().mainTitleFont, &Look().pageTitleFont})
            EXPECT_EQ(font->charset, c.charset);
    }
}

TEST_F(LanguageFont, DamagedFontFileIsIgnored) {
    Put(L"Broken.ttf", "this is no font");
    EXPECT_TRUE(qz::ApplyCustomFont());
    EXPECT_EQ(qz::Run().CustomFontFile, PathOf(L"Broken.ttf"));
    EXPECT_EQ(Look().font.name, L"Broken");  // the name is taken from the file all the same
}

}  // namespace
