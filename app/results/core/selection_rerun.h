#pragma once
// The database results window's re-run on its selected objects and its typed cut level,
// without a window: the new data file of the selected rows, the choice of the re-run's
// output folder and the answer of the cut-level box.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trov::app {

inline constexpr const char* kSelectedSamplesFile = "SelectedSamples.dat";
inline constexpr const char* kDefaultRerunFolder = "Rerun_SelectedSamples";

// Why the run in the folder cannot be re-run on its selected objects: the re-run takes their
// rows from the run's data matrix ("generate_matrix.dat"), which a run on a correlation matrix
// does not have, nor a run on patterns (its folder holds their sample database), whose
// archive's window re-runs it. Empty when it can.
std::string SelectionRerunRefusal(const std::filesystem::path& runFolder);

// What the data file of the selection holds.
struct SelectedSamples {
    std::vector<std::string> header;  // the matrix's title and names rows (and weights, when weighted)
    std::vector<std::string> rows;    // the data rows written, in object order
};

// The rows of the data matrix for the objects whose marker is not empty (markers[k - 1] for
// object k, 1..numObjects). A marker, without the blanks around it, takes the first data row
// whose label (first field) equals it; rows of 10 characters or fewer are not taken; each row
// is trimmed. With the
// weighting flag (line 3) not 0 the weights row is the first header line as well. Nothing
// when the matrix cannot be read.
std::optional<SelectedSamples> SelectMatrixRows(const std::filesystem::path& matrixFile,
                                                const std::vector<std::string>& markers, int numObjects);

// Writes them, header first, one per line; false when the file could not be written.
bool WriteSelectedSamples(const std::filesystem::path& file, const SelectedSamples& samples);

// Whether two spellings name the same folder (a final separator, "..", links).
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

// The default folder of a re-run: the output folder (ending in "/") and "Rerun_SelectedSamples".
std::string DefaultRerunFolder(const std::string& outputFolder);

// ---- The cut level typed by the user.

// The level shown for a view's cut c: 1 - c to three decimals.
float ShownCutLevel(float cut);
// The level as the box proposes it: three decimals at most, without trailing zeros ("0.45").
std::string CutLevelText(float shown);
// The number the answer holds (blanks around it allowed); nothing for text, an empty answer
// or Cancel.
std::optional<float> ReadCutLevelAnswer(const std::optional<std::string>& answer);

struct CutLevelAnswer {
    enum class Action { Nothing, Redraw, Refuse };
    Action action = Action::Nothing;
    float cut = 0.0f;  // for Redraw: the dendrogram's cut, 1 - the value typed
};
// Nothing when the value typed equals the one shown (or none was typed); Redraw for a value
// above 0 and below 1.1; Refuse otherwise.
CutLevelAnswer AnswerCutLevel(float shown, const std::optional<std::string>& answer);

}  // namespace trov::app
