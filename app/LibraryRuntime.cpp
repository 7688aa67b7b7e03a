// Pieces of the C++ library's runtime that the engines bring along themselves, linked in place of
// libstdc++'s own. Those would pull over 100 KB into every engine: the terminate handler a
// demangler, and the helpers that throw the library's exceptions (one object file for all of
// them) the std::string of the old ABI with all its members, for std::logic_error's message.
// Nothing in the engine looks at a library exception beyond catching std::exception, so these
// throw what is cheapest that still is one. A library helper missing here makes the linker take
// libstdc++'s object file as well, and the link fails on the helpers defined twice.
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

// A library exception with its message, which is always a string literal of the library.
class LibraryError : public std::exception {
public:
    explicit LibraryError(const char* message) : message_(message) {}
    const char* what() const noexcept override { return message_; }

private:
    const char* message_;
};

}  // namespace

namespace __gnu_cxx {

// A run ends through RunEnd, which the program entry catches; an exception that escapes anyway
// is a fault, and the process ends at once. (The library's handler would write the exception's
// demangled type to the standard error of a program without a console.)
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_bad_exception() { throw bad_exception(); }
void __throw_logic_error(const char* message) { throw LibraryError(message); }
void __throw_domain_error(const char* message) { throw LibraryError(message); }
void __throw_invalid_argument(const char* message) { throw LibraryError(message); }
void __throw_length_error(const char* message) { throw LibraryError(message); }
void __throw_out_of_range(const char* message) { throw LibraryError(message); }
void __throw_out_of_range_fmt(const char* format, ...) { throw LibraryError(format); }
void __throw_runtime_error(const char* message) { throw LibraryError(message); }
void __throw_range_error(const char* message) { throw LibraryError(message); }
void __throw_overflow_error(const char* message) { throw LibraryError(message); }
void __throw_underflow_error(const char* message) { throw LibraryError(message); }

}  // namespace std
