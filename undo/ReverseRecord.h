// The reversal of a whole install record in its one order, shared by the uninstaller and a
// rolled-back installation: what the uninstaller adds around it (commands, questions, setting
// files, the Add/Remove Programs entry last) is uninstall/'s.
#pragma once
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"

namespace qz {

struct RunState;

// Takes back the registrations, the environment changes, the INI values, the registry values and
// the created keys (but for the Add/Remove Programs entry), deletes the files, puts back the
// files the run replaced (a journal's "ReplacedFiles"; a record has none) and removes the
// folders that are empty then. The files of `kept` stay (the uninstaller's record, which goes
// last). Returns the files that are in use, for RemoveFilesInUse.
std::vector<std::wstring> ReverseRecordEntries(RunState& run, const IniDocument& record,
                                               const std::vector<std::wstring>& kept = {});

}  // namespace qz
