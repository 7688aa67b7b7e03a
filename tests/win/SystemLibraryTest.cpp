/*
 * Checks that system libraries come from the system folder even when other DLLs of the same name
 * lie beside the program. The plain tests call LoadSystemLibrary, ProcAddress and ModuleHandle
 * inside the test process and compare the loaded module's file with the one in
 * SystemLibraryFolder. The fixture tests need a separate process, so SetUp fills a scratch folder
 * with a probe program and planted DLLs, and Probe runs it and reads back a report of what was
 * loaded. The unrestricted run is the control: it shows that the planted copies do get loaded when
 * nothing prevents it.
 */
#include "platform/SystemLibrary.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "platform/UniqueHandle.h"
#include "tests/fixtures/FixtureProcess.h"
#include "tests/fixtures/PlantedDlls.h"
#include "tests/fixtures/ScopedRegistryValue.h"

namespace qz {
namespace {

using fixtures::FixturePath;

std::string Narrow(const std::wstring& text) { return EncodeUtf8(text); }

std::wstring ModulePath(HMODULE module) {
    // The buffer holds the longest path Windows allows. The call returns the length without the
    // terminator, so resize cuts the text to fit; on failure it returns 0 and the result is an
    // empty string.
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// True when both paths open the same file. A 32-bit process under WOW64 may be told
// "system32" for a library that came from SysWOW64 (redirection makes both paths the same file),
// so paths are compared by what they open.
bool SameFile(const std::wstring& a, const std::wstring& b) {
    BY_HANDLE_FILE_INFORMATION info[2] = {};
    const std::wstring* paths[] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        // Access 0 asks only for the file's metadata, and the full sharing flags let the open
        // succeed while others have the file open. An empty or missing path fails here, so
        // SameFile answers false for it.
        UniqueHandle file(CreateFileW(paths[i]->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file.get(), &info[i])) return false;
    }
    // The volume serial number and the two halves of the file index together identify a file; an
    // index alone could recur on another volume.
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// The system folder of the process's own kind: the one kernel32.dll was loaded from (System32
// for a 64-bit process, SysWOW64 for a 32-bit one under WOW64).
TEST(SystemLibraryTest, SystemFolderIsWhereKernel32WasLoadedFrom) {
    const std::wstring kernel32 = ModulePath(GetModuleHandleW(L"kernel32.dll"));
    ASSERT_FALSE(kernel32.empty());
    EXPECT_TRUE(SameFile(JoinPath(SystemLibraryFolder(), L"kernel32.dll"), kernel32))
        << Narrow(SystemLibraryFolder()) << " " << Narrow(kernel32);
}

TEST(SystemLibraryTest, LoadsTheSystemFoldersCopy) {
    struct Case {
        const wchar_t* dll;
        const char* exportName;
    } cases[] = {
        {L"version.dll", "GetFileVersionInfoSizeW"},
        {L"wininet.dll", "InternetOpenUrlW"},
        {L"VERSION.DLL", "VerQueryValueW"},
    };
    for (const auto& c : cases) {
        ModuleHandle module = LoadSystemLibrary(c.dll);
        ASSERT_TRUE(module) << Narrow(c.dll);
        EXPECT_TRUE(SameFile(ModulePath(module.Get()), JoinPath(SystemLibraryFolder(), c.dll))) << Narrow(c.dll);
        using AnyFunction = void(WINAPI*)();
        EXPECT_NE(ProcAddress<AnyFunction>(module.Get(), c.exportName), nullptr) << c.exportName;
        // A missing export must give null, which shows that the check above does not pass for just
        // any name.
        EXPECT_EQ(ProcAddress<AnyFunction>(module.Get(), "NoSuchExport"), nullptr);
    }
    EXPECT_FALSE(LoadSystemLibrary(L"qz-no-such-library.dll"));
    // The export name is a real one from the table, so the null module is what is being tested.
    EXPECT_EQ(ProcAddress<void(WINAPI*)()>(nullptr, "GetFileVersionInfoSizeW"), nullptr);
}

TEST(SystemLibraryTest, ModuleHandleMovesOwnership) {
    ModuleHandle first = LoadSystemLibrary(L"wininet.dll");
    ASSERT_TRUE(first);
    HMODULE raw = first.Get();
    ModuleHandle moved = std::move(first);
    // The source must be empty after the move, or two handles would own one module.
    EXPECT_FALSE(first);
    EXPECT_EQ(moved.Get(), raw);
    // This assigns over a handle that already owns a module, unlike the move construction above.
    moved = LoadSystemLibrary(L"version.dll");
    EXPECT_TRUE(moved);
}

// A folder holding dllprobe.exe and planted copies of planted.dll under common system DLL
// names, the way a downloads folder might hold them beside a setup.
class DllPlantingTest : public testing::Test {
protected:
    // Wine applies this key only to programs named dllprobe.exe, so the test process keeps its own
    // load order.
    static constexpr wchar_t kProbeOverridesKey[] =
        L"Software\\Wine\\AppDefaults\\dllprobe.exe\\DllOverrides";

    void SetUp() override {
        // The probe has to run from the folder with the planted DLLs, because a program's own
        // folder comes early in the DLL search.
        ASSERT_TRUE(std::filesystem::copy_file(FixturePath(L"dllprobe.exe"),
                                               Folder() / "dllprobe.exe"));
        ASSERT_TRUE(fixtures::PlantDlls(FixturePath(L"planted.dll"), Folder()));
        // Makes Wine, like Windows, prefer the first copy on the search path to its own.
        if (!fixtures::RunningUnderWine()) return;
        for (const auto& name : fixtures::kWineBuiltinsToOverride) {
            auto& value = overrides_.emplace_back(HKEY_CURRENT_USER, kProbeOverridesKey,
                                                  KEY_WOW64_64KEY, Widen(name), L"native,builtin");
            ASSERT_TRUE(value.Written());
        }
    }

    std::filesystem::path Folder() const { return scratch_.Path(); }

    // Runs dllprobe.exe from the folder; answers the module path each argument loaded.
    std::map<std::wstring, std::wstring> Probe(const std::vector<std::wstring>& arguments) {
        const std::wstring out = (Folder() / "probe.txt").wstring();
        std::vector<std::wstring> all{out};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // EXPECT is used because ASSERT needs a function returning void. If the probe fails, the
        // test goes on with whatever report exists, or with an empty map.
        EXPECT_EQ(fixtures::RunToEnd((Folder() / "dllprobe.exe").wstring(), all), 0u);

        std::map<std::wstring, std::wstring> loaded;
        std::wstring text = DecodeUtf8(ReadWholeFile(out).value_or(""));
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find(L'\n', start);
            // Without a final newline, end is npos and the count is far too large, but substr
            // stops at the end of the text.
            std::wstring line = text.substr(start, end - start);
            size_t tab = line.find(L'\t');
            // The key is the argument as it was passed and the value is what follows the first
            // tab. A line without a tab is skipped.
            if (tab != std::wstring::npos) loaded[line.substr(0, tab)] = line.substr(tab + 1);
            start = end == std::wstring::npos ? text.size() : end + 1;
        }
        return loaded;
    }

private:
    fixtures::ScratchFolder scratch_{L"qzplant"};
    // A deque leaves its elements in place as it grows, so the entries need not be movable and
    // live as long as the fixture.
    std::deque<fixtures::ScopedRegistryValue> overrides_;
};

TEST_F(DllPlantingTest, PlainLoadsTakeTheCopiesBesideTheProgram) {
    std::vector<std::wstring> names;
    for (const auto& name : fixtures::kPlantedDllNames) names.push_back(Widen(name));
    auto loaded = Probe(names);
    // Looking up a name missing from the report inserts an empty string, so a DLL that was not
    // reported fails here too.
    for (const auto& name : names) EXPECT_FALSE(loaded[name].empty()) << Narrow(name);
    EXPECT_EQ(fixtures::LoadedPlantedDlls(Folder()), fixtures::kPlantedDllNames);
}

TEST_F(DllPlantingTest, RestrictedLoadsTakeTheSystemCopies) {
    std::vector<std::wstring> arguments{L"--restrict"};
    for (const auto& name : fixtures::kPlantedDllNames) arguments.push_back(Widen(name));
    arguments.push_back(L"system:version.dll");
    arguments.push_back(L"system:wininet.dll");
    auto loaded = Probe(arguments);

    // The probe reports the restriction it obtained as the enum's number, under the option's own
    // name.
    EXPECT_EQ(loaded[L"--restrict"],
              std::to_wstring(static_cast<int>(DllSearchRestriction::SystemFolderOnly)));
    // The first pair was requested by bare name, the case the planted copies could win; the other
    // two keep their prefix in the key, but not in the file name to compare.
    for (const auto& [name, dll] : {std::pair{L"wininet.dll", L"wininet.dll"}, {L"system:version.dll", L"version.dll"},
                                    {L"system:wininet.dll", L"wininet.dll"}})
        EXPECT_TRUE(SameFile(loaded[name], JoinPath(SystemLibraryFolder(), dll))) << Narrow(loaded[name]);
    EXPECT_EQ(fixtures::LoadedPlantedDlls(Folder()), std::vector<std::string>{});
}

}  // namespace
}  // namespace qz
