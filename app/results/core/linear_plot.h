#pragma once
// The database results window's plot of two variables against each other: the fragment
// cluster program's "linear_plot.dat" coloured by the groups of the data set's dendrogram
// into "linear_plot_coloured.dat", which the regression view reads.

#include <filesystem>
#include <string>

namespace trov::app {

inline constexpr const char* kRegressionPlotFile = "linear_plot.dat";
inline constexpr const char* kColouredRegressionPlotFile = "linear_plot_coloured.dat";

enum class RegressionColouring {
    Written,
    Missing,  // no pie file or no plot file: nothing written
    Failed,   // unreadable, "labels_old.dat" missing, too few points: what was made is kept
};

// The plot's five header lines, then one line per point: its two values, the group of the
// matching sample line of the pie file (its third word) and the point's label, tab-separated,
// every decimalSeparator of the line made ".". The k-th point takes the k-th sample line of
// the pie file (empty lines and those beginning "KEYTAB" are skipped). labelsOld must exist.
RegressionColouring ColourRegressionPlot(const std::filesystem::path& pieFile, const std::filesystem::path& plotFile,
                                         const std::filesystem::path& outFile, const std::filesystem::path& labelsOld,
                                         const std::string& decimalSeparator);

// The title of the plot's window for columns x and y.
std::string LinearPlotTitle(int x, int y);

}  // namespace trov::app
