// The fuzz targets: one function per parser that takes any bytes, drives the parser with them
// and checks the properties that must hold whatever the bytes. The same functions run under
// libFuzzer (fuzz/FuzzMain.cpp) and, natively, over the committed corpus and regressions in
// the unit tests.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qzfuzz {

// A property that did not hold.
class CheckFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

[[noreturn]] void Fail(const char* file, int line, const std::string& what);

#define QZ_FUZZ_CHECK(condition)                                                   \
    do {                                                                           \
        if (!(condition)) ::qzfuzz::Fail(__FILE__, __LINE__, #condition);          \
    } while (0)

struct Target {
    std::string_view name;  // as in fuzz/targets.txt and the folders of fuzz/corpus
    void (*run)(std::string_view input);
};

std::span<const Target> Targets();
const Target* FindTarget(std::string_view name);

void FuzzTrailer(std::string_view input);
void FuzzZipReader(std::string_view input);
void FuzzFileArchive(std::string_view input);
void FuzzIniDocument(std::string_view input);
void FuzzEntryList(std::string_view input);
void FuzzVariableText(std::string_view input);
void FuzzVersion(std::string_view input);
void FuzzProjectConfig(std::string_view input);
void FuzzCommandLine(std::string_view input);
void FuzzIniTextEdit(std::string_view input);
void FuzzInstallRecord(std::string_view input);
void FuzzCalendar(std::string_view input);
void FuzzTextCodec(std::string_view input);
void FuzzPathRules(std::string_view input);

// Bytes as the engine's text decoders see them, for targets that take text.
std::wstring InputText(std::string_view input);

// A small deterministic generator seeded from the input, for choices (piece sizes) that
// should vary from input to input without taking bytes away from the parser.
class Choices {
public:
    explicit Choices(std::string_view seed);
    uint64_t Next();
    // In [low, high].
    size_t Between(size_t low, size_t high) { return low + static_cast<size_t>(Next() % (high - low + 1)); }

private:
    uint64_t state_;
};

// The folder in which the file writes of the code under test may land while a WriteScope is
// alive; empty when no scope is. The fuzz build checks every write against it (WriteGuard).
const std::string& WritableFolder();
// Set by the fuzz build when it checks the writes, so that a harness can tell that it does.
extern bool writeGuardLinked;
// Writes the guard has seen since the process started.
extern uint64_t guardedWrites;

class WriteScope {
public:
    explicit WriteScope(std::string folder);
    ~WriteScope();
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;
};

}  // namespace qzfuzz
