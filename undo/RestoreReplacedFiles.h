// Putting back the files that an installation run replaced: each was renamed aside, beside its
// destination (core/record/RunJournal.h), and is renamed back, with its bytes and times.
#pragma once
#include "core/ini/IniDocument.h"

namespace qz {

struct RunState;

// Renames each "ReplacedFiles" entry's aside back over its destination, last recorded first, so
// that a file replaced twice ends as it was first. An aside that is gone (the rename aside never
// happened) is passed over; one that cannot be renamed back is a failure (a log line,
// ErrorsOccurred) and stays where it is.
void RestoreReplacedFiles(RunState& run, const IniDocument& journal);

}  // namespace qz
