// How Windows reads the names in a path, where that differs from what the text says: device
// names in any folder, a ":" that opens an alternate data stream, trailing dots and blanks that
// are dropped, ".." that climbs. Texts only, no system call.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// A path segment that names a device rather than a file: CON, PRN, AUX, NUL, CONIN$, CONOUT$,
// CLOCK$, COM1-9, LPT1-9 (also with the superscript digits), in any case, with or without an
// extension and blanks before it ("nul.txt", "COM1 .log").
[[nodiscard]] bool IsReservedDeviceName(std::wstring_view segment);

// What a destination with variables (as a [Files] entry's first field) would do otherwise than
// it reads, once Windows takes it as a path.
struct PathFinding {
    enum Kind {
        ClimbsOut,   // ".." leaves the folder of the variable the path starts with
        DeviceName,  // the segment names a device
        Stream,      // a ":" after the drive: the segment names an alternate data stream
        TrailingDot, // the segment ends in a dot or blank, which Windows drops
    };
    Kind kind;
    std::wstring segment;  // the segment concerned; for ClimbsOut the starting variable
};

// Segments are separated by "\" or "/". The ".." check applies only to a path that starts
// with a variable ("<InstallDir>\..\x"); a variable in a segment counts as one folder and its
// text is no device name, stream or trailing dot. Findings in segment order, at most one
// ClimbsOut.
[[nodiscard]] std::vector<PathFinding> CheckDestinationPath(std::wstring_view path);

}  // namespace qz
