// The machine as the end-to-end tests compare it before and after a run: every file under the
// folders an installation touches, with its bytes, and the registry as regedit exports it, less
// what Windows and Wine change by themselves.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qz::e2e {

// A path relative to drive_c, "/" for a folder, "-> target" for a link, else the contents.
using FileSnapshot = std::map<std::string, std::string>;
// Each key's name with its value lines.
using RegistrySnapshot = std::map<std::string, std::vector<std::string>>;

FileSnapshot SnapshotFiles();
// Exports through regedit into `scratch`; throws std::runtime_error when regedit fails.
RegistrySnapshot SnapshotRegistry(const std::filesystem::path& scratch);

// "gone: ", "changed: ", "new: " lines, one per difference; empty when equal.
std::vector<std::string> FileDifferences(const FileSnapshot& before, const FileSnapshot& after);
std::vector<std::string> RegistryDifferences(const RegistrySnapshot& before, const RegistrySnapshot& after);

struct MachineSnapshot {
    FileSnapshot files;
    RegistrySnapshot registry;
};
MachineSnapshot SnapshotMachine(const std::filesystem::path& scratch);
// Every difference, files first, one per line; empty when the machine is as it was.
std::string MachineDifferences(const MachineSnapshot& before, const MachineSnapshot& after);

}  // namespace qz::e2e
