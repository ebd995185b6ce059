// Pattern databases at the size an edition handles: 4000 patterns of 2500 points each,
// written one record at a time and read back one record at a time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pattern/archive_exports.h"
#include "pattern/talvex.h"
#ifdef TROV_BENCH_CORE
#include "app/core/data_archive.h"
#endif

namespace fs = std::filesystem;
using namespace trov;

namespace {

// ReadEveryRecord accepts only a database with exactly this many records. Patterns() holds them
// all in memory at once: 4000 patterns of 2500 points with two float profiles each come to about
// 80 MB.
constexpr int kPatterns = 4000;
constexpr int kPoints = 2500;

fs::path BenchFolder() {
    // The folder is made on the first call and every later call returns the same one. mkdtemp
    // replaces the X's inside the buffer it is given, so the path has to be a writable string
    // first.
    static const fs::path folder = [] {
        std::string t = (fs::temp_directory_path() / "trov_bench_par_XXXXXX").string();
        return fs::path(::mkdtemp(t.data()));
    }();
    return folder;
}

// A pattern as an import leaves it: raw and processed profile, peaks, x range, texts.
PatternHandle MakePattern(int n) {
    // The caller owns the handle. Patterns() keeps it until main destroys it.
    PatternHandle h = Pattern_New();
    std::vector<float> profile(kPoints), processed(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double x = 5.0 + 0.02 * i;
        // A Gaussian peak 1000 high on a base of 100, centred at 20 to 36 depending on n, plus a
        // repeatable ripple of 0 to 12. For n = 0 and i = 750, x is 20 and the ripple is 5, so the
        // value is 1105 and the processed one about 1.005. Profiles repeat every 17 * 13 = 221
        // patterns; only the texts still differ.
        profile[static_cast<std::size_t>(i)] = static_cast<float>(100 + 1000 * std::exp(-std::pow(x - 20 - n % 17, 2)) + (i * 7919 + n) % 13);
        processed[static_cast<std::size_t>(i)] = profile[static_cast<std::size_t>(i)] / 1100.0f;
    }
    std::int32_t peaks[] = {100, 400, 750, 1200, 1900};
    // The variant arrives by reference, so the temporaries passed below live until Pattern_SetItem
    // has returned.
    auto set = [h](const char* path, const Variant& v) { Pattern_SetItem(h, path, &v); };
    set("Profile", Variant::Array(SafeArray::FromValues(VT_R4, profile.data(), kPoints)));
    set("Processed Profile", Variant::Array(SafeArray::FromValues(VT_R4, processed.data(), kPoints)));
    set("Peaks", Variant::Array(SafeArray::FromValues(VT_I4, peaks, 5)));
    set("Start Angle", Variant::R4(5.0f));
    set("End Angle", Variant::R4(5.0f + 0.02f * (kPoints - 1)));
    set("Wavelength", Variant::R4(1.54056f));
    set("Text Information:File Name", Variant::Str(BStr("sample_" + std::to_string(n) + ".raw")));
    set("Chemical Name", Variant::Str(BStr("compound " + std::to_string(n))));
    return h;
}

// Built on first use. CreateDatabase calls it before its timed loop, which keeps the making of the
// patterns out of the measurement. The reference is not const because main passes the address of
// each handle to Pattern_Destroy.
std::vector<PatternHandle>& Patterns() {
    static std::vector<PatternHandle> patterns = [] {
        std::vector<PatternHandle> v;
        for (int n = 0; n < kPatterns; ++n) v.push_back(MakePattern(n));
        return v;
    }();
    return patterns;
}

// CreateDatabase leaves its last file here and ReadEveryRecord reads it, so both must use this one
// path.
std::string DatabasePath() { return (BenchFolder() / "bench.par").string(); }

void CreateDatabase(benchmark::State& state) {
    const std::string path = DatabasePath();
    std::vector<PatternHandle>& patterns = Patterns();
    for (auto _ : state) {
        ArchiveHandle a = Archive_New();
        if (Archive_NewFile(a, path.c_str()) != 0) state.SkipWithError("cannot create the database");
        for (int n = 0; n < kPatterns; ++n) {
            // Names count from 1, as the record numbers in ReadEveryRecord do: n = 0 becomes
            // "pattern 1".
            const std::string name = "pattern " + std::to_string(n + 1);
            if (Archive_AddPattern(a, patterns[static_cast<std::size_t>(n)], name.c_str()) != 0)
                state.SkipWithError("add failed");
        }
        Archive_Close(a);
        Archive_Destroy(&a);
    }
    // Taken after the last pass has closed its archive, in units of a million bytes.
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
    state.counters["patterns"] = kPatterns;
}
BENCHMARK(CreateDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef TROV_BENCH_CORE
// The main program's database object flushes the directory after every pattern it adds.
void CreateThroughDataArchive(benchmark::State& state) {
    const std::string path = (BenchFolder() / "object.par").string();
    // Sixteen patterns, copied before the timing starts, stand in for all 4000 and are used in
    // turn: n = 16 takes pattern 0 again, under the new name "pattern 17".
    std::vector<trov::app::Pattern> patterns(16);
    for (std::size_t i = 0; i < patterns.size(); ++i) Pattern_Copy(Patterns()[i], patterns[i].mHandle());
    for (auto _ : state) {
        trov::app::DataArchive db;
        if (db.NewFile(path) != 0) state.SkipWithError("cannot create the database");
        for (int n = 0; n < kPatterns; ++n) {
            if (db.AddPattern(patterns[static_cast<std::size_t>(n) % patterns.size()], "pattern " + std::to_string(n + 1)) != 0)
                state.SkipWithError("add failed");
        }
        db.CloseArchive();
    }
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}
BENCHMARK(CreateThroughDataArchive)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

// Depends on the file CreateDatabase left behind. Benchmarks run in the order they are registered,
// so this one has to stay registered after it, and a filter that leaves CreateDatabase out makes
// this one stop with an error.
void ReadEveryRecord(benchmark::State& state) {
    const std::string path = DatabasePath();
    ArchiveHandle a = Archive_New();
    if (Archive_Open(a, path.c_str(), 0) != 0 || Archive_Count(a) != kPatterns) {
        state.SkipWithError("run CreateDatabase first");
        Archive_Destroy(&a);
        return;
    }
    // One pattern is filled again for every record, so the loop does not include making and
    // destroying a handle per record.
    PatternHandle p = Pattern_New();
    for (auto _ : state) {
        // Record numbers run from 1 to kPatterns inclusive.
        for (std::int32_t i = 1; i <= kPatterns; ++i) {
            if (Archive_GetPattern(a, p, i) != 0) state.SkipWithError("read failed");
        }
    }
    // The pattern still holds the last record read. Checking its point count shows that the reads
    // really delivered the profile and did not just return 0.
    Variant v;
    Pattern_GetItem(&v, p, "Profile");
    if (!v.isArray() || v.array()->count() != kPoints) state.SkipWithError("profile lost");
    Pattern_Destroy(&p);
    Archive_Destroy(&a);
    state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
    // The count is per iteration and the library scales it by the number of iterations: 4000
    // records in half a second per pass give 8000 per second.
    state.counters["records_per_s"] = benchmark::Counter(kPatterns, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(ReadEveryRecord)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The patterns and the folder are shared by the benchmarks, so they can go only after the last
    // one has run.
    for (PatternHandle& h : Patterns()) Pattern_Destroy(&h);
    fs::remove_all(BenchFolder());
    return 0;
}
