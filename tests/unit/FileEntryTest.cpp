/*
 * Parses entries of the form destination?size?mode?uninstall and compares the fields, or the
 * status a malformed entry gets instead. The second test covers the per-user switch, which swaps
 * shared folder placeholders in the destination for the user's own. It runs the substitution both
 * directly and through the parser, so the two must agree.
 */
#include "core/lists/FileEntry.h"

#include <gtest/gtest.h>

#include "core/text/TextCodec.h"

namespace {

using qz::FileEntryStatus;

TEST(FileEntry, FieldsAreReadOrRefused) {
    struct Case {
        const wchar_t* value;
        FileEntryStatus status;
        uint32_t size = 0;
        int32_t mode = 0;
        // These defaults let the refused rows give just a value and a status; their fields are not
        // compared.
        bool uninstall = true;
    };
    const Case cases[] = {
        {L"<InstallDir>\\Help\\manual.txt?1404?1?-1", FileEntryStatus::Ok, 1404, 1, true},
        {L"C:\\a.txt? 1404 ?2?0", FileEntryStatus::Ok, 1404, 2, false},
        {L"C:\\a.txt?195?0? 0 ", FileEntryStatus::Ok, 195, 0, false},
        {L"C:\\a.txt?195?3?no", FileEntryStatus::Ok, 195, 3, true},
        {L"C:\\a.txt?4096?x?-1", FileEntryStatus::Ok, 4096, 1, true},  // not a number: 1
        {L"C:\\a.txt?0?7?-1", FileEntryStatus::Ok, 0, 7, true},
        {L"C:\\a.txt?12a?1?-1", FileEntryStatus::Corrupt},
        {L"C:\\a.txt??1?-1", FileEntryStatus::Corrupt},
        {L"C:\\a.txt?-5?1?-1", FileEntryStatus::Corrupt},
        {L"C:\\a.txt?12?1", FileEntryStatus::WrongFieldCount},
        {L"C:\\a.txt?12?1?-1?x", FileEntryStatus::WrongFieldCount},
        {L"C:\\a.txt?12?1?", FileEntryStatus::WrongFieldCount},  // an empty last field is lost
        {L"", FileEntryStatus::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qz::EncodeUtf8(c.value));
        qz::ParsedFileEntry parsed = qz::ParseFileEntry(c.value, false);
        // A wrong status ends the whole test here, so later rows are not run.
        ASSERT_EQ(parsed.status, c.status);
        if (c.status != FileEntryStatus::Ok) continue;
        EXPECT_EQ(parsed.entry.archiveSize, c.size);
        EXPECT_EQ(parsed.entry.overwriteMode, c.mode);
        // " 0 " with blanks still reads as 0 and gives false, while -1 and the text "no" give
        // true.
        EXPECT_EQ(parsed.entry.uninstall, c.uninstall);
    }
}

TEST(FileEntry, PerUserInstallationTakesTheUsersFolders) {
    struct Case {
        const wchar_t* destination;
        const wchar_t* perUser;
    };
    // Placeholders match in any letter case, and different ones are replaced independently:
    // <ProgramFiles> and <COMMONMUSIC> in one path both change.
    const Case cases[] = {
        {L"<ProgramFiles>\\App\\a.exe", L"<AppData>\\App\\a.exe"},
        {L"<programfiles>\\<ProgramFiles>\\a", L"<AppData>\\<ProgramFiles>\\a"},  // first one only
        {L"<CommonFiles>\\x", L"<CommonAppData>\\x"},
        {L"<CommonDocuments>\\x", L"<MyDocuments>\\x"},
        {L"<CommonPictures>\\x", L"<MyPictures>\\x"},
        {L"<CommonMusic>\\x", L"<MyMusic>\\x"},
        {L"<ProgramFiles>\\<COMMONMUSIC>\\x", L"<AppData>\\<MyMusic>\\x"},
        {L"<AppData>\\x", L"<AppData>\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qz::EncodeUtf8(c.destination));
        EXPECT_EQ(qz::SubstitutePerUserFolders(c.destination), c.perUser);
        // The three added fields complete the entry, since a bare destination would have the wrong
        // field count.
        const std::wstring value = std::wstring(c.destination) + L"?1?1?-1";
        EXPECT_EQ(qz::ParseFileEntry(value, true).entry.destination, c.perUser);
        EXPECT_EQ(qz::ParseFileEntry(value, false).entry.destination, c.destination);
    }
}

}  // namespace
