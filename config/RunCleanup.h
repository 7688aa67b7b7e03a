// The one cleanup that ends every run, normal or early.
#pragma once

namespace qz {

// Takes the shipped font out of the system's fonts, deletes SetupTempDir (only when this run
// created it) and saves the setup log with "/L", or deletes an old one without.
void CleanupSetupTempDir();

}  // namespace qz
