// The peak comparison grid of every record of a 4000-record database whose patterns are the
// real files' profiles resampled to 2500 points, normalised, shifted by a few points each and
// with their local maxima as peaks. Milliseconds per grid; the target is under 2 s.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/results/core/peak_grid.h"

namespace fs = std::filesystem;
using namespace trov;
using namespace trov::app;

namespace {

constexpr int kRecords = 4000;
constexpr int kPoints = 2500;

// Returns one profile of kPoints values for each real file that loads as a float array of at least
// 10 points. Other files are passed over, so the result may hold fewer than four profiles or none.
std::vector<std::vector<float>> Sources() {
    std::vector<std::vector<float>> out;
    for (const char* name : {"Cu3Au-1.raw", "BT86.raw", "empyrean.xrdml", "examples.xrdml"}) {
        Pattern p;
        if (p.LoadFromFile((fs::path(TROV_REAL_DATA_DIR) / name).string(), "") != 0) continue;
        const Variant profile = p.profile();
        const Variant& v = profile.deref();
        if (!v.isArray() || !v.array() || v.array()->elementType() != VT_R4 || v.array()->count() < 10) continue;
        const SafeArray& a = *v.array();
        std::vector<float> y(kPoints);
        // Takes the source point at or just below the proportional position, without
        // interpolating. For 5001 source points, i = 1250 gives 1250 * 5000 / 2499 = 2501, and the
        // last i lands exactly on the last point.
        for (int i = 0; i < kPoints; ++i)
            y[i] = a.data<float>()[static_cast<std::size_t>(i) * (a.count() - 1) / (kPoints - 1)];
        const float top = *std::max_element(y.begin(), y.end());
        // A profile without a positive maximum becomes all zeros, which avoids dividing by zero.
        for (float& f : y) f = top > 0 ? f / top : 0;
        out.push_back(std::move(y));
    }
    return out;
}

// Builds the database on the first call and returns the same path afterwards. Without any source
// profile the loop doesn't run and the database gets no records.
fs::path Database() {
    static const fs::path file = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_peaks_XXXXXX").string();
        const fs::path folder = ::mkdtemp(t.data());
        const std::vector<std::vector<float>> sources = Sources();
        DataArchive db;
        db.NewFile((folder / "samples.par").string());
        for (int r = 0; r < kRecords && !sources.empty(); ++r) {
            // The source repeats with the number of sources and the shift every 7 records. With
            // all four sources there are 28 different patterns, which recur through the 4000
            // records.
            const std::vector<float>& s = sources[r % sources.size()];
            std::vector<float> y(kPoints);
            const int shift = r % 7;
            // Moves the profile left by up to 6 points. The index is held at the last point, so
            // the end is filled with the last value instead of reading past the source.
            for (int i = 0; i < kPoints; ++i) y[i] = s[std::min(kPoints - 1, i + shift)];
            std::vector<std::int32_t> peaks;
            // A peak is above 5 % of the maximum and higher than its two right neighbours, but may
            // equal the left ones, so of two equal top points only the right one counts. The
            // bounds keep i - 2 and i + 2 inside the profile. Positions are stored counting from
            // 1.
            for (int i = 2; i < kPoints - 2; ++i)
                if (y[i] > 0.05f && y[i] >= y[i - 1] && y[i] > y[i + 1] && y[i] >= y[i - 2] && y[i] > y[i + 2])
                    peaks.push_back(i + 1);
            Pattern p;
            p.profile(Variant::Array(SafeArray::FromValues(VT_R4, y.data(), kPoints)));
            p.ProcessedProfile(Variant::Array(SafeArray::FromValues(VT_R4, y.data(), kPoints)));
            // A pattern without maxima gets no peaks entry at all, rather than an empty array.
            if (!peaks.empty())
                p.peaks(Variant::Array(SafeArray::FromValues(VT_I4, peaks.data(), static_cast<std::int32_t>(peaks.size()))));
            // Every record gets the same range, whatever its source file covered, so the 2500
            // points are about 0.03 apart.
            p.StartAngle(5.0f);
            p.EndAngle(80.0f);
            db.AddPattern(p, "sample_" + std::to_string(r + 1) + ".raw");
        }
        db.Flush();
        return folder / "samples.par";
    }();
    return file;
}

void BM_PeakGrid(benchmark::State& state) {
    DataArchive db;
    // Opened once outside the loop, so the time is that of making the grid from an open database.
    db.OpenFile(Database().string(), false);
    const std::vector<std::string> labels;
    const std::vector<std::int16_t> none;
    for (auto _ : state) {
        const PeakComparisonGrid grid = MakePeakGrid(db, labels, none, {});
        benchmark::DoNotOptimize(grid.rows.size());
        state.counters["rows"] = static_cast<double>(grid.rows.size());
    }
}
BENCHMARK(BM_PeakGrid)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ec;
    // The database sits alone in its temporary folder, so removing the parent clears everything.
    // If a filter kept the benchmark from running, this call builds the database first.
    fs::remove_all(Database().parent_path(), ec);
    return 0;
}
