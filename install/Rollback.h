// Undoing an installation run that did not end well (a confirmed Cancel, Abort at a file error,
// a record that could not be saved, any other fatal end): everything the run's journal holds is
// taken back, in the uninstaller's order, and nothing of the run is left, no record and no
// Add/Remove Programs entry. Uninstall commands do not run.
#pragma once

namespace qz {

// Shows on the installing page that the changes are being undone, reverses Run().InstallJournal
// (undo/ReverseRecord.h; files in use are deleted when Windows restarts), then releases the
// journal and the record. Failures are log lines: the rollback goes on with the next entry.
void RollBackInstallation();

}  // namespace qz
