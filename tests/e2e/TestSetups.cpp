#include "TestSetups.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "WineHarness.h"
#include "builder/PayloadWriter.h"
#include "builder/Project.h"
#include "core/text/TextCodec.h"

namespace qz::e2e {

namespace fs = std::filesystem;

std::string BasicConfig(const std::string& extraSetupKeys) {
    return "[Setup]\r\nAppName=Test App\r\nAppVersion=1.0\r\n" + extraSetupKeys + "\r\n";
}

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

fs::path BuildTestSetup(const TestProject& wanted, const fs::path& folder) {
    const fs::path project = folder / "project";
    fs::remove_all(project);
    fs::create_directories(project / "header");
    if (wanted.demoHeader) {
        const fs::path demo = fs::path(QZ_SOURCE_DIR) / "examples/demo/header";
        for (const char* name : {"Englishqz.lng", "qzwizard.bmp", "qzheader.bmp"})
            fs::copy_file(demo / name, project / "header" / name);
    }
    WriteBytes(project / "qzsetup.ini", wanted.config);
    for (const auto& [name, bytes] : wanted.header) WriteBytes(project / "header" / name, bytes);
    for (const auto& [name, bytes] : wanted.files) WriteBytes(project / name, bytes);

    build::Diagnostics diagnostics;
    auto loaded = build::LoadProject(project.wstring(), diagnostics);
    build::BuildOptions options;
    options.output = (folder / "setup.exe").wstring();
    options.engine = SetupExe().wstring();
    options.level = 6;
    if (!loaded || !build::BuildSetup(*loaded, options, diagnostics)) {
        std::string messages;
        for (const auto& d : diagnostics.Items())
            messages += EncodeUtf8(build::FormatDiagnostic(d)) + "\n";
        throw std::runtime_error("test setup does not build:\n" + messages);
    }
    return folder / "setup.exe";
}

std::vector<std::string> SetupTempDirs() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(UserTempDir(), error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("QZTMP", 0) == 0) names.push_back(name);
    }
    return names;
}

void RemoveRunLeftovers() {
    for (const auto& name : SetupTempDirs()) fs::remove_all(UserTempDir() / name);
    fs::remove(UserTempDir() / "QZSETUPLOG.TXT");
}

}  // namespace qz::e2e
