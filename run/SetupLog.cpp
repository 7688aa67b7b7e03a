#include "run/SetupLog.h"

#include "core/text/TextCodec.h"
#include "platform/FreshFiles.h"

namespace qz {

bool SetupLog::Save(const std::wstring& path) const {
    std::wstring text;
    for (const auto& line : lines_) text += line + L"\r\n";
    // The log lies under a fixed name in a folder others can write to: what stands there is
    // replaced, a link itself and never the file it points to.
    return ReplaceFileContents(path, EncodeAnsi(text));
}

}  // namespace qz
