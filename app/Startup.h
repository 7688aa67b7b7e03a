// The start-up sequence that the form's creation runs.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace qz {

class TForm1;
struct RunState;

// Fills the run state with where the run is: executable, arguments, temporary folder.
void InitRunEnvironment();

// Runs the start-up sequence; returns when the wizard is to be shown. Every other way out
// (damaged setup, quit, silent installation) ends the process.
void FormCreate(TForm1& form);

// Which wizard pages are shown: the language page with more than one language, the installing
// page always, the others by their [Setup] Dialog* keys.
void SetPageEnabled(RunState& run, size_t languageCount);

// The line "date time" in the user's short date and long time format.
std::wstring CurrentDateTimeText();

}  // namespace qz
