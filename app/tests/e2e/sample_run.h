#pragma once
// What a run of the main job on a folder of patterns left: the patterns of its sample database by
// name, its similarity matrix in their order, and the groups it printed. Shared by the cases that
// look at where the points of a pattern were stored and with what it was grouped.

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/numeric_value.h"
#include "app/core/pattern.h"
#include "app/tests/e2e/e2e.h"
#include "pattern/tests/reader_test_support.h"

namespace trov::e2e {

// A stored pattern: its range, its "Scale Factor" (0 when it has none) and its profile.
struct StoredPattern {
    float start = 0, end = 0, scale = 0;
    std::vector<float> y;

    // The x the file gives for point i (the stored x over the scale factor).
    double X(std::size_t i) const {
        const double stored = start + static_cast<double>(i) * (end - start) / static_cast<double>(y.size() - 1);
        return scale > 0 ? stored / scale : stored;
    }
    // The x of the highest point between from and to.
    double PeakBetween(double from, double to) const {
        double best = -1, at = 0;
        for (std::size_t i = 0; i < y.size(); ++i)
            if (X(i) >= from && X(i) <= to && y[i] > best) best = y[i], at = X(i);
        return at;
    }
    // The x of the middle of the peak between from and to: the centroid of its part above half its
    // height over the lowest point there, which counting noise moves little.
    double CentreBetween(double from, double to) const {
        double low = HUGE_VAL, high = -HUGE_VAL;
        for (std::size_t i = 0; i < y.size(); ++i)
            if (X(i) >= from && X(i) <= to) low = std::min<double>(low, y[i]), high = std::max<double>(high, y[i]);
        double sum = 0, weight = 0;
        for (std::size_t i = 0; i < y.size(); ++i)
            if (X(i) >= from && X(i) <= to && y[i] > (low + high) / 2) sum += X(i) * (y[i] - low), weight += y[i] - low;
        return sum / weight;
    }
};

struct SampleRun {
    std::vector<std::string> names;
    std::map<std::string, StoredPattern> stored;
    std::vector<std::vector<double>> matrix;
    std::vector<std::vector<std::string>> groups;
    std::string log;

    double Similarity(const std::string& a, const std::string& b) const {
        const auto place = [&](const std::string& name) {
            return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        };
        return matrix.at(place(a)).at(place(b));
    }
    bool Together(const std::string& a, const std::string& b) const {
        for (const auto& group : groups)
            if (std::find(group.begin(), group.end(), a) != group.end())
                return std::find(group.begin(), group.end(), b) != group.end();
        return false;
    }
};

// The run whose output folder is given and whose standard output is out.
inline SampleRun ReadSampleRun(const fs::path& output, const std::string& out) {
    SampleRun run;
    fs::path database;
    for (const auto& entry : fs::directory_iterator(output))
        if (entry.path().filename().string().starts_with("SampleDatabase_")) database = entry.path();
    trov::app::DataArchive samples;
    EXPECT_EQ(samples.OpenFile(database.string(), false), 0) << database;
    for (std::int32_t i = 1; i <= samples.count(); ++i) {
        run.names.push_back(samples.itemName(i));
        const auto p = samples.GetPattern(i);
        const auto scale = trov::app::NumericValue(p->item("Scale Factor"));
        run.stored[run.names.back()] = {p->StartAngle(), p->EndAngle(), scale ? static_cast<float>(*scale) : 0.0f,
                                        trov::readertest::Floats(p->profile())};
    }
    samples.CloseArchive();
    for (const std::string& line : Lines(ReadFile(output / "correlations.txt"))) {
        std::istringstream values(line);
        std::vector<double> row;
        for (double v; values >> v;) row.push_back(v);
        if (!row.empty()) run.matrix.push_back(row);
    }
    EXPECT_EQ(run.matrix.size(), run.names.size());
    run.groups = JobGroups(out);
    run.log = ReadFile(output / "TROVlog.txt");
    return run;
}

// A case that runs the main job on a folder of files it writes.
class FolderRunTest : public E2eTest {
protected:
    // Writes the files into the folder named, runs trov_classify on it (without thumbnails, and
    // with the settings lines given) and reads what the run left; guard only stops a hang.
    SampleRun RunOn(const std::string& folder, const std::map<std::string, std::string>& files, double guard = 180,
                    const std::string& settings = "") {
        const fs::path data = Work() / folder, output = Work() / (folder + "_out");
        for (const auto& [name, text] : files) WriteFile(data / name, text);
        WriteFile(Home() / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n" + settings);
        auto process = RunToEnd("trov_classify", {"--output", output.string(), data.string()}, guard);
        EXPECT_EQ(process->Status(), 0) << process->Out() << process->Err();
        return ReadSampleRun(output, process->Out());
    }
};

}  // namespace trov::e2e
