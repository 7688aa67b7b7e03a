// The [INI] entries: one value set in an INI file on the machine, recorded for the uninstaller.
#pragma once
#include <string_view>

namespace qz {

// Sets the value of one entry (file, section, key, value, overwrite, uninstall; "*?" between
// them). An entry of another length is passed over. The file keeps everything the edit does not
// change and its encoding (a new file, or one without byte-order mark, is ANSI); it is written
// beside itself and renamed over the old one, so a failure leaves it as it was. A failure is
// logged, reported (unless silent) and passed over. With UninstallEnabled and the uninstall
// field "YES" the value goes into "INIValues" (with the key's earlier line, when it had one), and
// a file the entry creates into "INIFiles".
void WriteIniEntry(std::wstring_view entry);

}  // namespace qz
