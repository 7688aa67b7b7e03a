#include "run/SetupLog.h"

#include "core/ini/IniLines.h"
#include "core/text/TextCodec.h"
#include "platform/FileIO.h"

namespace qz {

void SetupLog::AddLogLine(std::wstring_view line) { lines_.push_back(OnOneLine(line, L"<#>")); }

bool SetupLog::Save(const std::wstring& path) const {
    std::wstring text;
    for (const auto& line : lines_) text += line + L"\r\n";
    return WriteWholeFile(path, EncodeAnsi(text));
}

}  // namespace qz
