/*
 * Supports handing a selection to a structure viewer: it writes the chosen labels or their
 * reference codes as text files, explains why a run has no fragments, and finds the viewer's
 * folder. Both file writers go through WriteLines, which throws on failure. HitListCodes supplies
 * the list for WriteHitListCodes, while the folder lookup reads the registry through a function
 * the caller passes in.
 */
#include "app/results/core/structure_commands.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "app/results/core/fragment_pick.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

void WriteLines(const fs::path& file, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\r\n";
    // Closing before the check brings out errors that appear only when the buffer is flushed.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int WriteSelectedLabels(const fs::path& folder, const std::vector<std::string>& labels) {
    const fs::path file = folder / kSelectedLabelsName;
    std::error_code ec;
    // The old file goes first, so that an empty selection does not leave the labels of an earlier
    // one behind. An error from the removal is ignored.
    fs::remove(file, ec);
    std::vector<std::string> lines;
    std::copy_if(labels.begin(), labels.end(), std::back_inserter(lines), [](const std::string& l) { return !l.empty(); });
    if (lines.empty()) return 0;
    WriteLines(file, lines);
    return static_cast<int>(lines.size());
}

// Either definition file is enough for an empty answer. Otherwise the matrix file decides which
// kind of input the message names.
std::string NoFragmentsToShow(const fs::path& runFolder) {
    std::error_code ec;
    for (const char* definition : {"search.fgd", "search_selected.fgd"})
        if (fs::is_regular_file(runFolder / definition, ec)) return {};
    const bool table = fs::is_regular_file(runFolder / "generate_matrix.dat", ec);
    return std::string("Sorry, this run has no fragments to show: it clustered ") +
           (table ? "the rows of a numeric table" : "a correlation matrix") +
           ", not the fragments of a ConQuest search (COR and FGD files).";
}

std::vector<std::string> HitListCodes(const std::vector<std::string>& labels) {
    std::vector<std::string> codes;
    for (const std::string& label : labels) {
        const std::string code = HitReferenceCode(label);
        if (code.size() < 2) continue;
        // The linear search keeps the codes in order of first appearance: labels giving X1, X2, X1
        // yield X1, X2.
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    return codes;
}

void WriteHitListCodes(const fs::path& file, const std::vector<std::string>& codes) { WriteLines(file, codes); }

// The match is case-sensitive and may lie anywhere in the path.
bool IsMercuryFolder(const std::string& folder) { return folder.find("Mercury") != std::string::npos; }

StructureViewerFolder LookUpStructureViewerFolder(bool useMercury, const RegistryTextReader& read) {
    const std::string product = useMercury ? "Mercury" : "ConQuest";
    StructureViewerFolder found;
    // Overwrites the fields of found on each call, so a second lookup replaces the version as well
    // as the location.
    auto lookUp = [&](bool localMachine) {
        // The version must be read first, because it is part of the key that holds the folder.
        found.version = read(localMachine, "Software\\CCDC", product + "LatestVersion");
        found.location = read(localMachine, "Software\\CCDC\\" + product + "\\" + found.version, "InstallDir");
        if (useMercury) found.mercuryLocation = found.location;
    };
    lookUp(true);
    // One quote is taken off each end. Emptiness is tested again for the second, since a location
    // of a single quote is already empty by then.
    if (!found.location.empty() && found.location.back() == '"') found.location.pop_back();
    if (!found.location.empty() && found.location.front() == '"') found.location.erase(0, 1);
    // The second lookup, outside the local machine's settings, runs when the first gave no folder,
    // or nothing but quotes.
    if (found.location.empty()) lookUp(false);
    return found;
}

}  // namespace trov::app
