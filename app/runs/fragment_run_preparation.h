#pragma once
// The input of a numeric cluster run, prepared in its output folder from a plain numeric table:
// "generate_matrix.dat" (the data matrix the fragment cluster program reads), an empty
// "correlations.txt" for the program to fill, and "processed.dat", a copy of the table.
// Tables of fragment searches go through the fragment front end instead.

#include <cstdint>
#include <string>

namespace trov::app {

struct FragmentRunPreparation {
    // 0 prepared; 1 when the table cannot be read, has fewer than two lines, a file cannot be
    // written, or it has more rows than the edition allows (the message has then been shown).
    std::int16_t status = 1;
    // The number of non-empty lines of the table when the count was asked for, else 0; kept
    // beside a failed status so that a caller can tell the limit from the count.
    std::int32_t count = 0;
};

// Above the edition's limit the message "Error: there are <count> fragments, but dTROV can only
// handle <limit>." is shown with an OK button.
FragmentRunPreparation PrepareFragmentRun(const std::string& inputFile, const std::string& folder, bool countRequested);

}  // namespace trov::app
