/*
 * Walks through the entries of three configuration sections, splits each into fields and has the
 * first field, the path written to, checked. Each finding becomes one warning at the line that the
 * line index gives for the entry. Only warnings are added, so nothing here makes HasErrors() true.
 */
#include "builder/DestinationCheck.h"

#include "core/lists/EntryList.h"
#include "core/text/WindowsPath.h"

namespace qz::build {
namespace {

std::wstring Quote(std::wstring_view s) { return L"\"" + std::wstring(s) + L"\""; }

// What Windows would make of a destination otherwise than it reads.
std::wstring FindingText(const PathFinding& f) {
    const std::wstring segment = Quote(f.segment);
    switch (f.kind) {
    case PathFinding::ClimbsOut:
        return L"climbs out of the folder of " + f.segment + L" with \"..\"";
    case PathFinding::DeviceName:
        return L"holds " + segment + L", a Windows device name: what is written there goes to the device, not into a file";
    case PathFinding::Stream: {
        // For "readme.txt:note" the file named in the message is "readme.txt", the part before the
        // first colon.
        const std::wstring file = f.segment.substr(0, f.segment.find(L':'));
        return L"holds " + segment + L": its \":\" makes it an alternate data stream of " + Quote(file);
    }
    case PathFinding::TrailingDot: {
        // "docs. ." loses dot, blank and dot in turn and is shown as "docs". A segment of nothing
        // but dots and blanks ends up empty, which the loop tests before it calls back().
        std::wstring kept = f.segment;
        while (!kept.empty() && (kept.back() == L'.' || kept.back() == L' ')) kept.pop_back();
        return L"holds " + segment + L", which ends in a dot or blank that Windows drops (" + Quote(kept) + L")";
    }
    }
    return {};
}

}  // namespace

void CheckDestinations(const IniDocument& config, const ConfigLineIndex& lines,
                       const std::wstring& configPath, Diagnostics& diagnostics) {
    struct Destination {
        std::wstring_view section, separator, what;
        size_t fields;
    };
    constexpr Destination kDestinations[] = {
        {L"Files", kFilesSeparator, L"destination", 4},
        {L"Shortcuts", kEntrySeparator, L"link file", 8},
        {L"INI", kEntrySeparator, L"INI file", 6},
    };
    for (const auto& d : kDestinations) {
        for (const auto& key : config.Keys(d.section)) {
            const auto fields = SplitEntry(config.ReadString(d.section, key), d.separator);
            if (fields.size() != d.fields) continue;  // reported, or plainly no entry
            // One path can have several findings; each gets its own warning at the same line.
            for (const PathFinding& finding : CheckDestinationPath(fields[0]))
                diagnostics.Warning(configPath, lines.KeyLine(d.section, key),
                                    L"[" + std::wstring(d.section) + L"] entry " + Quote(key) + L": " +
                                        std::wstring(d.what) + L" " + Quote(fields[0]) + L" " + FindingText(finding));
        }
    }
}

}  // namespace qz::build
