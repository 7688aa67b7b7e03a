// Files and folders that this process creates itself, under names that nobody can predict or
// has planted. Each is created exclusively: the creation fails where anything holds the name
// (a file, a folder, a link, even one that points nowhere), so nothing that was there is ever
// reused, written or followed, and a taken name is passed over for another. The names are drawn
// from the system's random generator.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileIO.h"

#ifdef _WIN32
#include "platform/UniqueHandle.h"
#endif

namespace qz {

// A number from the system's random generator (RtlGenRandom, getentropy); nullopt when the
// system gives none.
[[nodiscard]] std::optional<uint64_t> SystemRandomNumber();

// The lowest `count` decimal digits of `number`, with leading zeros ("007").
std::wstring DecimalDigits(uint64_t number, int count);
// The lowest `count` hexadecimal digits of `number` (at most 16), with leading zeros, upper case.
std::wstring HexDigits(uint64_t number, int count);

// The name to try at `attempt` (0, 1, ...), made from `random`, a new random number each time.
using FreshName = std::function<std::wstring(int attempt, uint64_t random)>;

// Creates a new folder in `parent` under the first name of `name` that nothing holds, trying at
// most `attempts` names. Its full path; nullopt when none could be created (every name tried
// was taken, `parent` is missing or takes no new folder, the system gave no random number).
[[nodiscard]] std::optional<std::wstring> CreateFreshFolder(const std::wstring& parent, const FreshName& name,
                                                            int attempts);

// Creates a new file beside `target`, "<target>.<8 hexadecimal digits>.qztmp", and opens it for
// writing in `file`: its path; nullopt when no such file could be created.
[[nodiscard]] std::optional<std::wstring> CreateFileBeside(const std::wstring& target, OutFile& file);

#ifdef _WIN32
// Renames the file `target` to a fresh name beside it, named as CreateFileBeside names its files:
// in the same folder, so that the rename keeps its bytes and times and never copies. Each name
// is given to `announce` before the rename is tried (to be journaled first, for a run that is
// killed in between); the rename never replaces anything. The new path; nullopt when the file
// could not be renamed (it is where it was), for instance because it is in use.
[[nodiscard]] std::optional<std::wstring> MoveFileBeside(const std::wstring& target,
                                                         const std::function<void(const std::wstring&)>& announce);
#endif

// Puts a file of `bytes` in place of `target`: written beside it (CreateFileBeside), flushed to
// the disk and renamed over it. A link at `target` is itself replaced, its target never
// written; a reader sees the old file or the new one, whole. False when it failed: `target` is
// as it was, and the file beside it is gone.
[[nodiscard]] bool ReplaceFileContents(const std::wstring& target, std::string_view bytes);

#ifdef _WIN32
// Opens the folder `path` itself (never a link's target) so that nobody can rename or delete it
// while the handle lives; files in it can still be made, read and deleted. An empty handle when
// it cannot be opened so.
[[nodiscard]] UniqueHandle HoldFolder(const std::wstring& path);
#endif

}  // namespace qz
