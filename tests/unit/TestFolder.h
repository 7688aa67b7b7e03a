// A scratch folder for one test, of its own in every run, removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/FileIO.h"

namespace qztest {

class TestFolder {
public:
    // <temp>/qz-unit-<suite>.<test>-<random>: runs of other builds or at the same time never meet.
    TestFolder() {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string("qz-unit-") + info->test_suite_name() + "." + info->name() + "-";
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate = std::filesystem::temp_directory_path() / (name + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) path_ = candidate;
        }
        if (path_.empty()) throw std::runtime_error("no scratch folder for " + name);
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    std::wstring Path(const std::string& relative = "") const {
        return qz::WidenPath(relative.empty() ? path_.string() : (path_ / relative).string());
    }
    const std::filesystem::path& FsPath() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace qztest
