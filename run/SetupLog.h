// The setup log: lines collected during the run, saved as "QZSETUPLOG.TXT" with "/L".
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qz {

inline constexpr std::wstring_view kSetupLogName = L"QZSETUPLOG.TXT";

class SetupLog {
public:
    void AddLogLine(std::wstring_view line) { lines_.emplace_back(line); }
    const std::vector<std::wstring>& Lines() const { return lines_; }
    // Writes the lines in the ANSI code page, each ended by CR LF, in place of whatever stands at
    // `path` (a file, a link: never what a link points to). False when it could not be written.
    bool Save(const std::wstring& path) const;

private:
    std::vector<std::wstring> lines_;
};

}  // namespace qz
