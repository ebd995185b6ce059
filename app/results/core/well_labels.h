#pragma once
// Well labels: the short labels that plate samples carry in their file names, the index file
// that pairs each pattern number with its label, and the pie and dendrogram files relabelled
// with them beside their number-labelled originals.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace trov::app {

class Pattern;

// The two windows' rules for labels and relabelled files. MultiSet: a name without the
// separator, or a first name that does not fit the format, keeps the derived name or its
// number as the multi-set window has it; the dendrogram keeps n - 1 join lines. AutoRun: a
// first name that does not fit numbers every sample, a name without the separator keeps its
// whole name, format 2 of a name with one separator keeps the part before it, every label is
// cut to the maximum length, and every line after the dendrogram's labels is copied.
// SingleSet: the auto-run window's files, but labels are derived (as MultiSet does) only when
// one is longer than the maximum length + 1 and the format is not 0; otherwise they stay.
enum class WellLabelRules { MultiSet, AutoRun, SingleSet };

struct WellLabelSettings {
    std::int16_t extract = 1;  // ZTextractWellIDs
    std::int16_t format = 0;   // ZToptLabelFormat: 0 common prefix cut, 1 last part, 2 last two parts
    std::string separator = "_";
    std::int16_t maxLength = 12;
    WellLabelRules rules = WellLabelRules::MultiSet;
};

// The label format a derivation starts from: the saved setting, or 0 once a run's first name
// did not fit the format in this process. The fallback is never written to the settings.
std::int16_t LabelFormatInUse(std::int16_t saved);
// Forgets the fallback (a new process, as tests need it).
void ResetLabelFormatFallback();

// The well labels of the file names (folders dropped). A format the first name does not fit
// falls back to 0, and settings.format says so afterwards. n entries: a name missing or
// giving nothing is labelled by its number.
std::vector<std::string> WellLabels(const std::vector<std::string>& fileNames, WellLabelSettings& settings);

// The well code of a file name for the group export; "" for names without two underscores
// and a later dot. TailThenPair: "C005AB" of "P1_AB12_C005.raw", the last four characters of
// the name less its extension, then the first two of the last four before its last
// underscore. LetterThenTail: "B0012" of "x_B007_0012.raw", the first of those four, then the
// last four.
enum class WellCodeForm { TailThenPair, LetterThenTail };
std::string WellCodeFromFileName(const std::string& name, WellCodeForm form = WellCodeForm::TailThenPair);

struct WellFilesInput {
    std::filesystem::path folder;
    std::vector<std::string> fileNames;  // of the records of the sample database, in order; empty for MATRIX
    int numPatterns = 0;                 // 0: the number of file names
    // The records' names, in order: a label that would come out empty takes its item's name
    // (without its extension), else its number.
    std::vector<std::string> itemNames;
};

// The file name a record's label is made from: the record's file name, else its
// "longfilename", else its record name.
std::string LabelFileName(const Pattern& record, const std::string& recordName);

// Writes "indexes.dat", "pie.dat" with "pie_index.dat" and "pie_wells.dat", "dendrogram.dat"
// with "dendrogram_index.dat" and "dendrogram_wells.dat". labels are the pattern labels:
// with labelsFromFile they name the wells, otherwise they take the wells' labels. Every file
// is written under another name and renamed in whole; an original moves aside only once its
// relabelled copy is complete, and a relabelled pie file never replaces the number-labelled
// one. Answers whether everything was written.
bool WriteWellIndexFiles(const WellFilesInput& in, WellLabelSettings& settings, std::vector<std::string>& labels,
                         bool& labelsFromFile);

}  // namespace trov::app
