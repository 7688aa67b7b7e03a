#include "core/text/WindowsPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qz {
namespace {

TEST(WindowsPath, DeviceNamesWithAndWithoutExtension) {
    struct Case { const wchar_t* segment; bool device; };
    const Case cases[] = {
        {L"CON", true},       {L"nul", true},        {L"NUL.txt", true},   {L"Aux.tar.gz", true},
        {L"prn ", true},      {L"COM1 .log", true},  {L"lpt9", true},      {L"COM\u00B9", true},
        {L"CONIN$", true},    {L"clock$.x", true},   {L"COM0", false},     {L"LPT10", false},
        {L"CONSOLE", false},  {L"NULL.txt", false},  {L"xNUL", false},     {L".NUL", false},
        {L"<NUL>", false},    {L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsReservedDeviceName(c.segment), c.device) << c.segment;
}

TEST(WindowsPath, DestinationFindings) {
    using K = PathFinding::Kind;
    struct Finding { K kind; const wchar_t* segment; };
    struct Case { const wchar_t* path; std::vector<Finding> findings; };
    const Case cases[] = {
        // Plain destinations, with variables anywhere.
        {L"<InstallDir>\\App.exe", {}},
        {L"<InstallDir>\\Docs\\<AppName> <AppVersion>\\read me.txt", {}},
        {L"C:\\Program Files\\App\\a.txt", {}},
        {L"\\\\server\\share\\a.txt", {}},
        {L"<InstallDir>/bin/./a.dll", {}},
        // ".." that stays within the variable's folder, and one that climbs out of it.
        {L"<InstallDir>\\sub\\..\\a.txt", {}},
        {L"<InstallDir>\\<AppName>\\..\\a.txt", {}},
        {L"<InstallDir>\\..\\a.txt", {{K::ClimbsOut, L"<InstallDir>"}}},
        {L"<SystemDir>/sub/../../../x.dll", {{K::ClimbsOut, L"<SystemDir>"}}},
        {L"<InstallDir>\\.\\..\\a\\..\\..\\b", {{K::ClimbsOut, L"<InstallDir>"}}},
        // Only a path that starts with a variable has a folder to climb out of.
        {L"C:\\App\\..\\Windows\\a.dll", {}},
        {L"..\\a.txt", {}},
        // Device names in any segment, in any case, with an extension.
        {L"<InstallDir>\\NUL", {{K::DeviceName, L"NUL"}}},
        {L"<InstallDir>\\con.txt", {{K::DeviceName, L"con.txt"}}},
        {L"<InstallDir>\\Com1\\a.txt", {{K::DeviceName, L"Com1"}}},
        {L"<InstallDir>\\LPT1.<AppName>", {{K::DeviceName, L"LPT1.<AppName>"}}},
        {L"<InstallDir>\\<AppName>NUL\\a.txt", {}},
        // A ":" after the drive names a stream; a drive letter, and a ":" in a variable, do not.
        {L"C:\\a.txt", {}},
        {L"c:a.txt", {}},
        {L"<InstallDir>\\a.txt:hidden", {{K::Stream, L"a.txt:hidden"}}},
        {L"<InstallDir>\\dir:x\\a.txt", {{K::Stream, L"dir:x"}}},
        {L"C:\\x\\D:\\a.txt", {{K::Stream, L"D:"}}},
        {L"<InstallDir>:x\\a.txt", {{K::Stream, L"<InstallDir>:x"}}},
        {L"<InstallDir>\\<a:b>.txt", {}},
        // Trailing dots and blanks; "." and ".." are no names.
        {L"<InstallDir>\\a.txt.", {{K::TrailingDot, L"a.txt."}}},
        {L"<InstallDir>\\dir \\a.txt", {{K::TrailingDot, L"dir "}}},
        {L"<InstallDir>\\...\\a.txt", {{K::TrailingDot, L"..."}}},
        {L"<InstallDir>\\a.<Ext>", {}},
        {L"<InstallDir>\\", {}},
        // Several at once, in segment order.
        {L"<InstallDir>\\..\\NUL.\\a:b ",
         {{K::ClimbsOut, L"<InstallDir>"}, {K::DeviceName, L"NUL."}, {K::TrailingDot, L"NUL."},
          {K::Stream, L"a:b "}, {K::TrailingDot, L"a:b "}}},
        // An unclosed "<" is text.
        {L"<InstallDir\\..\\a:b", {{K::Stream, L"a:b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        const std::vector<PathFinding> found = CheckDestinationPath(c.path);
        ASSERT_EQ(found.size(), c.findings.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].kind, c.findings[i].kind) << i;
            EXPECT_EQ(found[i].segment, c.findings[i].segment) << i;
        }
    }
}

}  // namespace
}  // namespace qz
