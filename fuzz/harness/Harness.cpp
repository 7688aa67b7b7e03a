/*
 * Maps target names to fuzz functions and holds the helpers they share. A caller picks an entry
 * through Targets or FindTarget and runs it on the input bytes; a property that does not hold
 * leaves it as a CheckFailure. WriteScope sets the one process-wide folder that WritableFolder
 * reports.
 */
#include "harness/Harness.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/text/TextCodec.h"

namespace qzfuzz {
namespace {

constexpr std::array kTargets = {
    Target{"trailer", FuzzTrailer},
    Target{"zip_reader", FuzzZipReader},
    Target{"file_archive", FuzzFileArchive},
    Target{"ini_document", FuzzIniDocument},
    Target{"entry_list", FuzzEntryList},
    Target{"variable_text", FuzzVariableText},
    Target{"version", FuzzVersion},
    Target{"project_config", FuzzProjectConfig},
    Target{"command_line", FuzzCommandLine},
    Target{"ini_text_edit", FuzzIniTextEdit},
    Target{"install_record", FuzzInstallRecord},
    Target{"calendar", FuzzCalendar},
    Target{"text_codec", FuzzTextCodec},
    Target{"path_rules", FuzzPathRules},
};

std::string& Writable() {
    static std::string folder;
    return folder;
}

}  // namespace

bool writeGuardLinked = false;
uint64_t guardedWrites = 0;

void Fail(const char* file, int line, const std::string& what) {
    throw CheckFailure(std::string(file) + ":" + std::to_string(line) + ": property failed: " + what);
}

std::span<const Target> Targets() { return kTargets; }

// The match is exact; an unknown name gives null, so test the result before calling run.
const Target* FindTarget(std::string_view name) {
    auto it = std::find_if(kTargets.begin(), kTargets.end(), [&](const Target& t) { return t.name == name; });
    return it == kTargets.end() ? nullptr : &*it;
}

std::wstring InputText(std::string_view input) { return qz::DecodeUtf8(input); }

Choices::Choices(std::string_view seed) : state_(0xcbf29ce484222325ULL) {
    // Unsigned, so that byte 0xFF mixes in as 255 and not sign-extended to 64 one bits; an empty
    // seed keeps the starting state.
    for (unsigned char c : seed) state_ = (state_ ^ c) * 0x100000001b3ULL;  // FNV-1a
}

uint64_t Choices::Next() {
    // splitmix64
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

const std::string& WritableFolder() { return Writable(); }

WriteScope::WriteScope(std::string folder) { Writable() = std::move(folder); }
// Empties the folder instead of bringing back an earlier one, so scopes must not overlap.
WriteScope::~WriteScope() { Writable().clear(); }

}  // namespace qzfuzz
