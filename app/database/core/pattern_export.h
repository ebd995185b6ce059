#pragma once
// Export of one pattern to a file of the user's choice, a two-column text file or a pattern file
// chosen by the extension of the name: the database window's selected pattern and the pattern
// editor's pattern.

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/pattern.h"

namespace trov::app {

constexpr const char* kExportFilter =
    "Text Files (*.txt)|*.txt|Pattern Files (*.pat)|*.pat|CSV Files (*.csv)|*.csv|CIF Files (*.cif)|*.cif";

// Writes the pattern by the name's extension: ".TXT"/".txt" as text with x values, ".PAT"/".pat"
// as a pattern file, ".CSV"/".csv" as "x,intensity" lines, ".CIF"/".cif" as a powder CIF block
// (exactly these spellings). The writer's status; nothing for another name.
std::optional<std::int32_t> WritePatternByExtension(const Pattern& pattern, const std::string& name);

// The database window's kind of it: a record's text kinds (".txt", ".csv", ".cif") hold its measured
// profile, each point at the x its file gives, not the processed profile on the run's grid; a
// pattern file holds the whole record.
std::optional<std::int32_t> WriteMeasuredPatternByExtension(const Pattern& pattern, const std::string& name);

// The name the export offers for a record: its own file name without its folder, with ".pat" in
// place of an ending the export does not write ("BT86.raw" gives "BT86.pat").
std::string ExportNameFor(const std::string& recordFileName);

// Asks for the file through the prompter (in the folder of the last export, proposing the
// pattern's file name) and writes it (WriteMeasuredPatternByExtension). Nothing happens without a pattern, for a restricted user
// of the submission edition, or when the dialog is cancelled; otherwise the folder of the chosen
// name becomes the setting lastExportPath, also after an unsupported name or a failed write.
void ExportPattern(const Pattern* pattern, bool restrictedUser);

// The pattern editor's export: proposes the last part of the pattern's file name and reports an
// unsupported name or a failed write with the editor's messages. A restricted user of the
// submission edition may not export, whichever control asks.
void ExportEditedPattern(const Pattern& pattern, bool restrictedUser);

}  // namespace trov::app
