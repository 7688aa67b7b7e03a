#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/FileIO.h"
#include "tests/fixtures/FixtureProcess.h"

namespace qz {
namespace {

// A file is read in the encoding its byte-order mark names, else as ANSI, and written back in
// that encoding, mark and all.
TEST(TextFileTest, AFileIsWrittenBackInItsOwnEncoding) {
    fixtures::ScratchFolder folder(L"qztextfile-");
    const std::wstring path = (folder.Path() / L"file.ini").wstring();
    const struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
    } cases[] = {
        {"ANSI", "[A]\r\nx=\xE9\r\n", TextEncoding::Ansi},
        {"UTF-8 with mark", "\xEF\xBB\xBF[A]\r\nx=\xC3\xA9\r\n", TextEncoding::Utf8Bom},
        {"UTF-16 LE", std::string("\xFF\xFE[\0A\0]\0\r\0\n\0x\0=\0\xE9\0\r\0\n\0", 22), TextEncoding::Utf16LE},
        {"UTF-16 BE", std::string("\xFE\xFF\0[\0A\0]\0\r\0\n\0x\0=\0\xE9\0\r\0\n", 22), TextEncoding::Utf16BE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteWholeFile(path, c.bytes));
        std::optional<DecodedText> file = ReadTextFile(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->encoding, c.encoding);
        EXPECT_EQ(file->text, L"[A]\r\nx=\u00E9\r\n");
        ASSERT_TRUE(ReplaceTextFile(path, *file));
        EXPECT_EQ(ReadWholeFile(path), c.bytes);
        file->text += L"y=\u00E9\r\n";
        ASSERT_TRUE(ReplaceTextFile(path, *file));
        EXPECT_EQ(ReadTextFile(path)->text, L"[A]\r\nx=\u00E9\r\ny=\u00E9\r\n");
        EXPECT_EQ(ReadTextFile(path)->encoding, c.encoding);
    }
}

// Nothing to read is no text; where nothing can be written, the file is not replaced.
TEST(TextFileTest, MissingFilesAndFoldersFail) {
    fixtures::ScratchFolder folder(L"qztextfile-");
    EXPECT_FALSE(ReadTextFile((folder.Path() / L"missing.ini").wstring()));
    EXPECT_FALSE(ReadTextFile(folder.Path().wstring()));
    const std::wstring inMissingFolder = (folder.Path() / L"missing" / L"file.ini").wstring();
    EXPECT_FALSE(ReplaceTextFile(inMissingFolder, {L"x", TextEncoding::Ansi}));
    EXPECT_FALSE(FileExists(inMissingFolder));
}

}  // namespace
}  // namespace qz
