// A scratch folder for one test, removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/FileIO.h"

namespace qztest {

class TestFolder {
public:
    TestFolder() {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() / "qz-unit" /
                (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestFolder() { std::filesystem::remove_all(path_); }
    std::wstring Path(const std::string& relative = "") const {
        return qz::WidenPath(relative.empty() ? path_.string() : (path_ / relative).string());
    }
    const std::filesystem::path& FsPath() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace qztest
