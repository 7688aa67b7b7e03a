/*
 * Turns a project described in memory into a setup.exe that a test can run, and deals with what
 * such runs leave behind. BuildTestSetup writes the project to disk, loads it with the builder
 * library and builds it. The leftovers are found by the prefix of their names in the user's
 * temporary folder. For the question about aborting, one list of texts serves both to answer it
 * and to leave it out of a run's boxes.
 */
#include "TestSetups.h"

#include <algorithm>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "WineHarness.h"
#include "builder/PayloadWriter.h"
#include "builder/Project.h"
#include "builder/Uninstaller.h"
#include "core/text/TextCodec.h"

namespace qz::e2e {

namespace fs = std::filesystem;

// Callers append their sections to the result. The last line break also ends a key passed without
// one, so that "[Files]" after "GUID={...}" still starts a line of its own.
std::string BasicConfig(const std::string& extraSetupKeys) {
    return "[Setup]\r\nAppName=Test App\r\nAppVersion=1.0\r\n" + extraSetupKeys + "\r\n";
}

// A file that cannot be opened gives an empty string, not an exception.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

fs::path BuildTestSetup(const TestProject& wanted, const fs::path& folder, build::Compression compression) {
    const fs::path project = folder / "project";
    // A second build in the same folder must not pick up files of the first.
    fs::remove_all(project);
    fs::create_directories(project / "header");
    if (wanted.demoHeader) {
        const fs::path demo = fs::path(QZ_SOURCE_DIR) / "examples/demo/header";
        for (const char* name : {"Englishqz.lng", "qzwizard.bmp", "qzheader.bmp"})
            fs::copy_file(demo / name, project / "header" / name);
    }
    WriteBytes(project / "qzsetup.ini", wanted.config);
    // Written after the demo's files, so an entry of the same name replaces the demo's.
    for (const auto& [name, bytes] : wanted.header) WriteBytes(project / "header" / name, bytes);
    for (const auto& [name, bytes] : wanted.files) WriteBytes(project / name, bytes);

    build::Diagnostics diagnostics;
    auto loaded = build::LoadProject(project.wstring(), diagnostics);
    build::BuildOptions options;
    options.output = (folder / "setup.exe").wstring();
    options.engine = SetupExe().wstring();
    options.compression = compression;
    // As qzbuild does: the uninstaller comes along where the record is kept.
    if (loaded) build::AddUninstaller(*loaded, build::UninstallerBeside(options.engine), diagnostics);
    // The order matters: BuildSetup runs only with a loaded project and no errors so far, those of
    // AddUninstaller included.
    if (!loaded || diagnostics.HasErrors() || !build::BuildSetup(*loaded, options, diagnostics)) {
        std::string messages;
        for (const auto& d : diagnostics.Items())
            messages += EncodeUtf8(build::FormatDiagnostic(d)) + "\n";
        throw std::runtime_error("test setup does not build:\n" + messages);
    }
    return folder / "setup.exe";
}

namespace {

// With the error code, a temporary folder that cannot be opened gives an empty list. The prefix
// must stand at the start, so "QZUNTMP" folders do not count as "QZTMP" ones.
std::vector<std::string> UserTempNamesStartingWith(const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(UserTempDir(), error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    return names;
}

}  // namespace

std::vector<std::string> SetupTempDirs() { return UserTempNamesStartingWith("QZTMP"); }

std::vector<std::string> UninstallerCopyFolders() { return UserTempNamesStartingWith("QZUNTMP"); }

// Each list of names is complete before the first removal, so no folder is changed while it is
// being read. A log that does not exist is no error.
void RemoveRunLeftovers() {
    for (const auto& name : SetupTempDirs()) fs::remove_all(UserTempDir() / name);
    for (const auto& name : UninstallerCopyFolders()) fs::remove_all(UserTempDir() / name);
    fs::remove(UserTempDir() / "QZSETUPLOG.TXT");
}

namespace {
// Parts of the question that are plain ASCII, so that they reach the driver in any locale.
const char* const kExitQuestions[] = {"abort the installation?", "Installation wirklich abbrechen?"};

// Without any language file chosen the question has no text at all.
bool IsExitQuestion(const Box& box) {
    // The icon and the two buttons must fit as well, so that another box without text still shows
    // up in OtherBoxes.
    if (box.text.empty()) return box.icon == "question" && box.buttons.size() == 2;
    return std::any_of(std::begin(kExitQuestions), std::end(kExitQuestions),
                       [&](const char* question) { return box.text.find(question) != std::string::npos; });
}

}  // namespace

// Adds to the end of the answers, so those the caller has set stay in front.
void AnswerExitQuestion(DriverOptions& options) {
    for (const char* question : kExitQuestions) options.answers.push_back({question, "YES"});
    options.answers.push_back({"", "YES"});  // the question without texts
}

std::vector<Box> OtherBoxes(const DriverResult& result) {
    std::vector<Box> others;
    for (const Box& box : result.boxes)
        if (!IsExitQuestion(box)) others.push_back(box);
    return others;
}

}  // namespace qz::e2e
