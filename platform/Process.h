// Starting a program and waiting for its end. POSIX only: the builder runs signing tools with it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// Runs the program argv[0] (looked up in PATH when it holds no "/") with the arguments `argv`,
// no shell in between. Standard output and error are this process's; standard input too,
// unless `input` is given: then the program reads those bytes (at most kMaxProgramInput) and
// the end of input. Returns the exit status, or nullopt when the program could not be
// started or ended by a signal.
inline constexpr size_t kMaxProgramInput = 4096;
[[nodiscard]] std::optional<int> RunProgram(const std::vector<std::string>& argv,
                                            std::optional<std::string_view> input = std::nullopt);

}  // namespace qz
