// Every committed fuzz input, the seed corpus and the regressions (inputs that once found a
// fault), runs through its target here too: a fault that comes back fails the unit tests
// without a fuzzing run. The sanitizers only watch in the fuzz build; here the targets'
// property checks and crashes count.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "harness/Harness.h"

namespace qzfuzz {
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }
}  // namespace qzfuzz

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(std::string_view target) {
    std::vector<fs::path> files;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = fs::path(QZ_SOURCE_DIR) / "fuzz" / kind / target;
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzInputs : public testing::TestWithParam<qzfuzz::Target> {};

TEST_P(FuzzInputs, HoldTheTargetsProperties) {
    const qzfuzz::Target& target = GetParam();
    const std::vector<fs::path> inputs = InputsOf(target.name);
    EXPECT_FALSE(inputs.empty()) << "no seed corpus for " << target.name;
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        try {
            target.run(bytes);
        } catch (const qzfuzz::CheckFailure& failure) {
            ADD_FAILURE() << path.string() << ": " << failure.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, testing::ValuesIn(qzfuzz::Targets().begin(), qzfuzz::Targets().end()),
                         [](const testing::TestParamInfo<qzfuzz::Target>& info) { return std::string(info.param.name); });

}  // namespace
