// The run's language and font: choosing and loading the language file, the texts the whole form
// takes from it, the association check box's caption, the shipped font, and reading texts for
// every other part of the engine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "run/ActionFailure.h"

namespace qz {

// Start-up, while the header is unpacked: the last "*.ttf" of SetupTempDir becomes
// CustomFontFile, is added to the system's fonts and names the form's font; "font.ini" sets the
// sizes and the character set. Failures of the font itself are ignored; false only when the
// folder could not even be looked at (the caller stops with error code 3).
bool ApplyCustomFont();

// End of the run: takes CustomFontFile out of the system's fonts again (once).
void RemoveCustomFont();

// Start-up: lists the languages into Run().Languages, selects one by [Setup] DefaultLanguage or, with
// AutoDetectLanguage, by the system's language, and loads it. Without any language file the
// run ends with error code 4.
void SelectLanguage();

// Replaces LanguageStrings by the file at `path` (encoding by byte-order mark, else ANSI) and
// takes the form-wide texts into Run().Look.
void LoadLanguage(const std::wstring& path);

// When the configuration has [Extensions]: the association check box gets its caption
// ([AdditionalTasks] 6 with the list of extensions) and is shown ticked.
void UpdateAssociateCheckBox();

// Texts of the current language by section and number. Without a default argument a missing
// key gives the built-in English text where there is one, else an empty text.
std::wstring LanguageText(std::wstring_view section, int number);
std::wstring LanguageText(std::wstring_view section, int number, std::wstring_view def);
// The same, expanded; and with "%s" replaced by `argument`, then expanded.
std::wstring ExpandedLanguageText(std::wstring_view section, int number);
std::wstring FormattedLanguageText(std::wstring_view section, int number, std::wstring_view argument);
// The box of a failure report: [Messages] `message` with "%s" replaced by `argument`, expanded.
FailureBox MessageFailureBox(int message, std::wstring_view argument);

// The system's default language (a Windows LANGID), which automatic detection compares with
// each language file's [Info] id.
int32_t SystemLanguageId();

}  // namespace qz
