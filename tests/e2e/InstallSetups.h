// For the installation tests: setups put together from their pieces (for entries the builder
// would never write), the record an installation leaves, and a few file helpers.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../unit/TestZip.h"
#include "TestSetups.h"
#include "WineHarness.h"
#include "builder/PayloadWriter.h"
#include "core/ini/IniDocument.h"
#include "core/text/TextCodec.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"

namespace qz::e2e {

// One [Files] entry of a composed setup: its text, in which "{size}" stands for the size of
// `archive`, and the archive that lies in the payload for it (none for an empty entry).
struct ComposedEntry {
    std::string entry;
    std::string archive;
};

// A file archive as the builder writes it: one deflated entry "0.dat".
inline std::string FileArchive(const std::string& bytes, uint16_t dosDate = 0x5A21,
                               uint16_t dosTime = 0x6000) {
    qztest::ZipItem item{"0.dat", bytes};
    item.dosDate = dosDate;
    item.dosTime = dosTime;
    return qztest::MakeZip({item});
}

// The x86_64 engine, the archives back to back, a header with the configuration
// ([Setup] with `setupKeys` and the given [Files]) and the demo's texts and pictures, the
// trailer. Written to `path`.
inline std::filesystem::path ComposeSetup(const std::filesystem::path& path, const std::string& setupKeys,
                                          const std::vector<ComposedEntry>& entries) {
    std::string engine = ReadBytes(SetupExe());
    if (engine.size() < 400000) engine.resize(400000, '\0');
    std::string config =
        "[Setup]\r\nAppName=Test App\r\nAppVersion=1.0\r\nEngineSize=" + std::to_string(engine.size()) +
        "\r\nTotalFiles=" + std::to_string(entries.size()) + "\r\n" + setupKeys + "\r\n[Files]\r\n";
    std::string payload;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string entry = entries[i].entry;
        if (size_t p = entry.find("{size}"); p != std::string::npos)
            entry.replace(p, 6, std::to_string(entries[i].archive.size()));
        config += std::to_string(i) + "=" + entry + "\r\n";
        payload += entries[i].archive;
    }
    OutFile out;
    if (!out.Create(path.wstring()) || !out.Write(engine + payload))
        throw std::runtime_error("cannot write " + path.string());
    const std::filesystem::path demo = std::filesystem::path(QZ_SOURCE_DIR) / "examples/demo/header";
    std::vector<build::ArchiveEntry> header{
        build::ArchiveEntry::FromBytes("qzsetup.ini", config, {0x5A21, 0x6000})};
    for (const char* name : {"Englishqz.lng", "qzwizard.bmp", "qzheader.bmp"})
        header.push_back(build::ArchiveEntry::FromFile(name, (demo / name).wstring()));
    auto headerSize = build::WriteHeaderArchive(out, header, {build::Encoder::Zlib, 6});
    if (!headerSize || !build::WriteTrailer(out, *headerSize) || !out.Close())
        throw std::runtime_error("cannot write " + path.string());
    return path;
}

// What the demo product makes outside its folder, in the prefix the tests share. A test that
// installs the demo removes it first, so that its run makes and records all of it anew.
inline std::string DemoProgramGroup() {
    return WineVariable("ProgramData") + "\\Microsoft\\Windows\\Start Menu\\Programs\\Demo Notes";
}
inline std::string DemoDesktopLink() { return WineVariable("USERPROFILE") + "\\Desktop\\Demo Notes.lnk"; }
inline constexpr const char* kDemoKey = "HKCU\\Software\\Lantern Lane";
inline constexpr const char* kDemoAddRemoveKey =
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{043E7A2B-5A0B-4F66-A348-82D04217251B}";
// The setup runs as an administrator in the prefix: the machine's variables.
inline constexpr const char* kMachineEnvironmentKey = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline void ForgetDemoPlaces() {
    std::error_code ignored;
    std::filesystem::remove_all(ToUnixPath(DemoProgramGroup()), ignored);
    std::filesystem::remove(ToUnixPath(DemoDesktopLink()), ignored);
    for (int view : {32, 64}) {
        DeleteRegistryKey(kDemoKey, view);
        // Else the next run would find this one's copy and remove it first.
        DeleteRegistryKey(kDemoAddRemoveKey, view);
        DeleteRegistryValue(kMachineEnvironmentKey, "DEMO_NOTES_HOME", view);
        // Its association: only keys an installation makes are recorded.
        for (const char* root : {"HKLM", "HKCU"})
            for (const char* key : {"\\Software\\Classes\\.dnote", "\\Software\\Classes\\dnotefile"})
                DeleteRegistryKey(std::string(root) + key, view);
    }
}

// A test that installed the demo ends with this, so that the next run of the demo finds no
// installed copy of it (its folder stays for a look after a failure).
inline void ForgetDemoInstallation() { DeleteRegistryKey(kDemoAddRemoveKey, 32); }

// The demo product built into `folder`/setup.exe, its configuration first passed through `edit`.
inline std::filesystem::path BuildDemoSetup(const std::filesystem::path& folder,
                                            const std::function<void(std::string&)>& edit = {}) {
    const std::filesystem::path demo = std::filesystem::path(QZ_SOURCE_DIR) / "examples/demo";
    TestProject project;
    project.demoHeader = false;
    project.config = ReadBytes(demo / "qzsetup.ini");
    if (edit) edit(project.config);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demo)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = std::filesystem::relative(entry.path(), demo).generic_string();
        if (relative.starts_with("header/")) project.header[relative.substr(7)] = ReadBytes(entry.path());
        else if (relative.starts_with("files/")) project.files[relative] = ReadBytes(entry.path());
    }
    return BuildTestSetup(project, folder);
}

// The record "Uninstall.ini" of an installation folder; empty when there is none.
inline IniDocument InstalledRecord(const std::filesystem::path& folder) {
    return LoadIniFile((folder / "Uninstall.ini").wstring(), TextEncoding::Utf8);
}

// The values of a record section in key order.
inline std::vector<std::string> RecordValues(const IniDocument& record, const std::string& section) {
    std::vector<std::string> values;
    const std::wstring name = DecodeUtf8(section);
    for (const auto& key : record.Keys(name)) values.push_back(EncodeUtf8(record.ReadString(name, key)));
    return values;
}

// Windows path of a file below a Unix folder, as the engine writes it into the record.
inline std::string WinPath(const std::filesystem::path& path) {
    return ToWinePath(path);
}

// `log` with the last lines of the setup log of a run that was rolled back.
inline std::vector<std::string> WithRollbackLines(std::vector<std::string> log) {
    log.insert(log.end(), {"Installation not completed, undoing its changes", "Changes undone"});
    return log;
}

// The lines of the setup log that the last run saved in the user's temporary folder.
inline std::vector<std::string> SavedLogLines() {
    const std::string log = ReadBytes(UserTempDir() / "QZSETUPLOG.TXT");
    std::vector<std::string> lines;
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find("\r\n", start);
        if (end == std::string::npos) end = log.size();
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// A drive letter that the prefix does not have, such as "R:".
inline std::string MissingDrive() {
    for (char letter = 'r'; letter <= 'y'; ++letter) {
        std::error_code error;
        if (!std::filesystem::exists(
                std::filesystem::symlink_status(Wine().prefix / "dosdevices" / (std::string(1, letter) + ":"), error)))
            return std::string(1, static_cast<char>(letter - 'a' + 'A')) + ":";
    }
    throw std::runtime_error("the prefix has every drive letter");
}

inline std::chrono::system_clock::time_point ModificationTime(const std::filesystem::path& path) {
    return std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path));
}

// The uninstaller's copy runs in a folder of its own in the user's temporary folder and, once
// it has ended, leaves that folder until Windows restarts (Wine, like Windows, keeps a running
// program's file). Success when the one copy that ran has marked its file and then its folder
// for removal at the restart and has ended, and a restart (wineboot -r) removes both.
inline ::testing::AssertionResult UninstallerCopyGoesAtRestart() {
    const std::vector<std::string> folders = UninstallerCopyFolders();
    if (folders.size() != 1) return ::testing::AssertionFailure() << folders.size() << " copy folders";
    const std::string& name = folders[0];
    std::string marks;
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        const RunResult r = RunWine("reg", {"query", "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager", "/v",
                                            "PendingFileRenameOperations", "/reg:64"});
        marks = r.output;
        const size_t file = marks.find(name + "\\QZUninstall.exe");
        ended = file != std::string::npos && marks.rfind(name) > file &&
                RunNative("/usr/bin/pgrep", {"-f", name}).exitStatus != 0;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) return ::testing::AssertionFailure() << "not marked in order, or still running:\n" << marks;
    RunWine("wineboot", {"-r"});
    if (std::filesystem::exists(UserTempDir() / name))
        return ::testing::AssertionFailure() << name << " is still there after the restart";
    return ::testing::AssertionSuccess();
}

// A test that installs into dir_/app.
class AppRunTest : public SetupRunTest {
protected:
    void SetUp() override {
        SetupRunTest::SetUp();
        app_ = dir_ / "app";
    }
    // The Windows path of `name` inside the installation folder.
    std::string In(const std::string& name) const { return WinPath(app_ / name); }

    std::filesystem::path app_;
};

}  // namespace qz::e2e
