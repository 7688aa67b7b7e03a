// Expansion of the variables written as names in angle brackets, with the values of this run:
// the user variables, the 65 built-in variables (computed at the moment of expansion, never
// cached), one environment reference, "<ExitCode>" and "<#>".
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace qz {

// The text with its variables replaced, from the current run state, wizard fields and system.
std::wstring ExpandVariables(std::wstring_view text);

// `format` with "%s" replaced by `argument` and "%%" by "%", then expanded.
std::wstring FormatAndExpand(std::wstring_view format, std::wstring_view argument);
// The same with one argument per "%s", in order.
std::wstring FormatAndExpand(std::wstring_view format, std::initializer_list<std::wstring_view> arguments);

// The current value of one built-in variable (name in any case), without its trailing
// backslash; nullopt for a name that is no built-in variable or whose value cannot be computed.
std::optional<std::wstring> ResolveBuiltInVariable(std::wstring_view name);

// How many registry, shell and system-folder lookups the built-in variables have made in this
// process. A text that names none of the variables behind them must not add to it.
uint64_t BuiltInSystemLookups();

}  // namespace qz
