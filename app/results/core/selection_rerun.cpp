/*
 * Picks the chosen objects' rows out of a run's data matrix for a re-run, and turns the cut level
 * a user types into an action. SelectionRerunRefusal decides from the files in the run's folder
 * whether a re-run is possible; SelectMatrixRows then loads the matrix into memory and returns the
 * header and rows that WriteSelectedSamples puts into a new file. For the cut level, ShownCutLevel
 * and CutLevelText make the proposal, and AnswerCutLevel compares the reply, parsed by
 * ReadCutLevelAnswer, with the level shown. The functions share no state; data passes between them
 * by value or const reference.
 */
#include "app/results/core/selection_rerun.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/replace_file.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// The text without the characters given at either end (blanks and carriage returns unless told).
std::string Trim(const std::string& s, const char* around = " \r") {
    const std::size_t b = s.find_first_not_of(around);
    // Text made up of nothing but the given characters must leave here, since substr throws when
    // it starts at npos.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(around) - b + 1);
}

// Without a separator the search gives npos and the whole line is the field. A leading separator
// would give an empty field, so callers trim the line first.
std::string FirstField(const std::string& line) { return line.substr(0, line.find_first_of(" \t,")); }

// A flag that does not start with a number counts as unweighted: strtod then leaves end at the
// start of the text.
bool Weighted(const std::string& line) {
    const std::string flag = FirstField(Trim(line));
    char* end = nullptr;
    const double v = std::strtod(flag.c_str(), &end);
    return end != flag.c_str() && v != 0.0;
}

}  // namespace

std::string SelectionRerunRefusal(const fs::path& runFolder) {
    std::error_code ec;
    // The matrix is looked for first, so a folder that holds it is accepted even when a ".par"
    // file lies beside it.
    if (fs::is_regular_file(runFolder / "generate_matrix.dat", ec)) return {};
    // A pattern run keeps its patterns in a sample database (".par") in its folder.
    for (fs::directory_iterator it(runFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string extension = it->path().extension().string();
        // The cast to unsigned char is needed because tolower is undefined for negative char
        // values other than EOF.
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".par" && it->is_regular_file(ec))
            return "Sorry, this is a run on patterns (as trov_classify makes them): this window re-runs only the rows "
                   "of a table on selected samples. The window of the run's archive re-runs it: open the archive "
                   "(trov FILE.ptrovarchive; trov_classify writes one with the setting MTsaveArchive=1), select the "
                   "patterns and choose Tools > Re-Run Analysis... > Using Only Currently Selected Patterns...";
    }
    return "Sorry, a run on a correlation matrix cannot be re-run on selected samples: the re-run clusters the "
           "selected samples' rows of raw data (generate_matrix.dat), and this run has only their correlations.";
}

std::optional<SelectedSamples> SelectMatrixRows(const fs::path& matrixFile, const std::vector<std::string>& markers,
                                                int numObjects) {
    std::ifstream in(matrixFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Labels flag, lambda, weighting flag, [weights,] title, names row.
    const std::size_t headerLines = lines.size() >= 3 && Weighted(lines[2]) ? 6 : 5;
    // A file too short for its own header is treated like one that cannot be opened.
    if (lines.size() < headerLines) return std::nullopt;
    SelectedSamples out;
    // The three flag lines at indexes 0 to 2 are left out. Unweighted, indexes 3 and 4 are kept;
    // weighted, 3 to 5.
    for (std::size_t i = 3; i < headerLines; ++i) out.header.push_back(Trim(lines[i]));
    // The search covers at most numObjects lines after the header. With 5 header lines, 20 objects
    // and a file of 30 lines, last is 25 and the final 5 lines are never matched. A negative count
    // becomes 0 before the cast, which would otherwise make it huge.
    const std::size_t last = std::min(lines.size(), headerLines + static_cast<std::size_t>(std::max(numObjects, 0)));
    for (int k = 1; k <= numObjects && static_cast<std::size_t>(k) <= markers.size(); ++k) {
        // A label read from "labels.dat" keeps the blanks that pad it there; the matrix's
        // label does not.
        const std::string marker = Trim(markers[static_cast<std::size_t>(k - 1)], " \t\r");
        if (marker.empty()) continue;
        for (std::size_t i = headerLines; i < last; ++i) {
            const std::string row = Trim(lines[i]);
            // The first row with the label ends the search even when it is too short to be taken,
            // so a later row with the same label is not tried.
            if (FirstField(row) != marker) continue;
            if (row.size() > 10) out.rows.push_back(row);
            break;
        }
    }
    return out;
}

bool WriteSelectedSamples(const fs::path& file, const SelectedSamples& samples) {
    std::string text;
    for (const std::string& line : samples.header) text += line + "\r\n";
    for (const std::string& line : samples.rows) text += line + "\r\n";
    // The text is built whole first, so the file's content is replaced in a single call; 0 from
    // that call counts as success.
    return ReplaceFileContent(file, text) == 0;
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ea, eb;
    // weakly_canonical also accepts a path whose last parts do not exist yet, so an output folder
    // can be compared before it is created. If either path cannot be resolved, the folders count
    // as different.
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    if (ea || eb) return false;
    auto strip = [](fs::path p) {
        std::string s = p.string();
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    };
    return strip(ca) == strip(cb);
}

std::string DefaultRerunFolder(const std::string& outputFolder) { return outputFolder + kDefaultRerunFolder; }

// A cut of 0.5554 gives 444.6 after scaling, which rounds to 445 and is shown as 0.445.
float ShownCutLevel(float cut) { return static_cast<float>(std::round((1.0 - cut) * 1000.0) / 1000.0); }

// "0.450" becomes "0.45" and "10.000" becomes "10": stripping stops once the point is gone, so
// zeros of the whole part stay.
std::string CutLevelText(float shown) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(shown));
    std::string s = text;
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) s.pop_back();
    // A tiny negative level such as -0.0004 prints as "-0.000" and is stripped to "-0".
    return s == "-0" ? "0" : s;
}

std::optional<float> ReadCutLevelAnswer(const std::optional<std::string>& answer) {
    if (!answer) return std::nullopt;
    const std::string text = Trim(*answer);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // The number must use up the whole text, so "0.45x" is no answer. strtof also accepts "inf"
    // and "nan", which isfinite turns away.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

CutLevelAnswer AnswerCutLevel(float shown, const std::optional<std::string>& answer) {
    const std::optional<float> typed = ReadCutLevelAnswer(answer);
    CutLevelAnswer out;
    // Exact comparison works for an unedited proposal: 0.45 shown and "0.45" read back give the
    // same float, so nothing is redrawn.
    if (!typed || *typed == shown) return out;
    // The upper limit lies above 1, so the cut can fall slightly below 0: typing 1.05 gives about
    // -0.05.
    if (*typed > 0.0f && *typed < 1.1f) {
        out.action = CutLevelAnswer::Action::Redraw;
        out.cut = 1.0f - *typed;
    } else {
        out.action = CutLevelAnswer::Action::Refuse;
    }
    return out;
}

}  // namespace trov::app
