// Errors and warnings about a project, each tied to a file and, where known, a line.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace qz::build {

struct Diagnostic {
    bool isError;
    std::wstring file;
    int line;  // 0 when the message concerns the whole file
    std::wstring text;
};

// "FILE:LINE: text" for errors, "FILE:LINE: warning: text" for warnings (no ":LINE" for 0).
inline std::wstring FormatDiagnostic(const Diagnostic& d) {
    std::wstring out = d.file;
    if (d.line > 0) out += L":" + std::to_wstring(d.line);
    out += d.isError ? L": " : L": warning: ";
    return out + d.text;
}

class Diagnostics {
public:
    void Error(std::wstring file, int line, std::wstring text) {
        items_.push_back({true, std::move(file), line, std::move(text)});
    }
    void Warning(std::wstring file, int line, std::wstring text) {
        items_.push_back({false, std::move(file), line, std::move(text)});
    }
    bool HasErrors() const {
        for (const auto& d : items_)
            if (d.isError) return true;
        return false;
    }
    const std::vector<Diagnostic>& Items() const { return items_; }

private:
    std::vector<Diagnostic> items_;
};

}  // namespace qz::build
