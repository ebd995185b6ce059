#include "cluster/host/host.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "cluster/engine/trovclus.h"
#include "platform/fixed_field.h"
#include "platform/text_number.h"

namespace fs = std::filesystem;

namespace trovclus::host {

namespace {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::optional<double> Number(const std::string& line) {
    const std::string t = Trim(line);
    std::size_t used = 0;
    const double v = trov::ParseLeadingNumber(t, &used);
    if (t.empty() || used != t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

bool Whole(const std::string& line, std::int32_t& out) {
    const auto v = Number(line);
    if (!v || *v != std::floor(*v) || *v < INT32_MIN || *v > INT32_MAX) return false;
    out = static_cast<std::int32_t>(*v);
    return true;
}

bool Real(const std::string& line, float& out) {
    const auto v = Number(line);
    if (!v) return false;
    out = static_cast<float>(*v);
    return true;
}

// False, with a line on standard error, when the file cannot be written whole.
bool WriteResultFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out) return true;
    std::cerr << "trovclus: cannot write " << file.string() << '\n';
    return false;
}

}  // namespace

std::optional<ControlValues> ParseControlFile(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() < 14) return std::nullopt;
    ControlValues c;
    // Line 1 names the output folder; the program works in its own working folder.
    const bool ok = Whole(lines[1], c.method) && Whole(lines[2], c.verbose) && Whole(lines[3], c.debug) &&
                    Real(lines[4], c.cutLevel) && Whole(lines[5], c.redoDendrogram) &&
                    Whole(lines[6], c.clusters) && Whole(lines[7], c.fullAnalysis) && Whole(lines[8], c.spare) &&
                    Whole(lines[9], c.preferredPlot) && Real(lines[10], c.fuzzyOwnLimit) &&
                    Real(lines[11], c.fuzzyOtherLimit) && Whole(lines[12], c.procrustesOff) &&
                    Whole(lines[13], c.scalingOff);
    if (!ok) return std::nullopt;
    return c;
}

std::string ResultFileText(float cutLevel, std::int32_t clusters, std::int32_t preferredPlot) {
    return trov::FixedF(cutLevel, 10, 5) + "\n" + trov::FixedI(clusters, 8) + "\n" + trov::FixedI(preferredPlot, 8) +
           "\n";
}

fs::path FolderArgument(std::string text) {
    text = Trim(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    return fs::path(text);
}

int RunHost(int argc, char** argv) {
    std::error_code ec;
    if (argc > 1) {
        fs::current_path(FolderArgument(argv[1]), ec);
        if (ec) {
            std::cerr << "trovclus: cannot enter the output folder " << argv[1] << ": " << ec.message() << '\n';
            return 2;
        }
    }
    const fs::path output = fs::current_path(ec);
    const fs::path control = output / "clustering.dat";
    const fs::path result = output / "cluster_output.dat";
    std::ifstream in(control, std::ios::binary);
    if (!in) {
        std::cerr << "trovclus: no clustering.dat in " << output.string() << '\n';
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    const auto values = ParseControlFile(text.str());
    if (!values) {
        std::ofstream(output / "errorlog.txt", std::ios::app) << " ERROR: Cannot read the control file clustering.dat."
                                                              << '\n';
        WriteResultFile(result, ResultFileText(0.0f, -999, 0));
        fs::remove(control, ec);
        return 1;
    }
    ControlValues v = *values;
    // The engine consumes the index file of a quality-control run.
    const bool qualityControl = fs::exists(output / "qtrov.dat", ec);
    loadDLL(&v.method, &v.verbose, &v.debug, &v.cutLevel, &v.redoDendrogram, &v.clusters, &v.fullAnalysis, &v.spare,
            &v.preferredPlot, &v.fuzzyOwnLimit, &v.fuzzyOtherLimit, &v.procrustesOff, &v.scalingOff);
    clusterF(&v.method, &v.verbose, &v.debug, &v.cutLevel, &v.redoDendrogram, &v.clusters, &v.fullAnalysis, &v.spare,
             &v.preferredPlot, &v.fuzzyOwnLimit, &v.fuzzyOtherLimit, &v.procrustesOff, &v.scalingOff);
    // A quality-control analysis forms no clusters and leaves the count as it came (0), which
    // the main program reads as a failure: its patterns are reported as the one group they are
    // measured in.
    if (qualityControl && v.clusters == 0) v.clusters = 1;
    // By its full path: a multi-dataset run may leave the current folder elsewhere.
    const bool written = WriteResultFile(result, ResultFileText(v.cutLevel, v.clusters, v.preferredPlot));
    // Its disappearance is the main program's signal that the run has finished.
    fs::remove(control, ec);
    return written ? 0 : 1;
}

}  // namespace trovclus::host
