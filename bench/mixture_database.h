#pragma once
// A pattern database for the window benchmarks: records that are noisy, shifted mixtures of the
// real diffraction patterns (synthetic peaks when those are absent), as an import without
// normalising leaves them: profile, x range, chemical name "mixture <n>", file name
// "measured.raw" and record name "pattern_<n>.raw", no scale factor. Written and flushed once.

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "bench/real_profiles.h"
#include "pattern/archive_exports.h"

namespace trov::bench {

// The real patterns the mixtures are made of (empty when the folder is absent).
inline std::vector<Profile> MixtureSources(const char* benchmark) {
    return RealProfiles({"BT86.raw", "Cu3Au-1.raw", "Cu3Au-2.raw", "format1.raw", "xy_text.txt"}, benchmark);
}

// Record n's profile: 0.7 of one real pattern and 0.3 of another, shifted against each other by
// up to a quarter degree, on a flat 50 with counting-like noise of 3.
inline std::vector<float> MixtureProfile(const std::vector<Profile>& real, int n, int points, double start,
                                         double step, std::mt19937& random) {
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<float> y(static_cast<std::size_t>(points));
    const double shift = 0.05 * (n % 11) - 0.25;
    for (int i = 0; i < points; ++i) {
        const double x = start + step * i;
        double v = 50;
        if (!real.empty()) {
            const Profile& a = real[static_cast<std::size_t>(n) % real.size()];
            const Profile& b = real[static_cast<std::size_t>(n / 7) % real.size()];
            v += 0.7 * a.At(x + shift) + 0.3 * b.At(x - shift);
        } else {
            v += 1000 * std::exp(-std::pow(x - 20 - n % 17, 2));
        }
        y[static_cast<std::size_t>(i)] = static_cast<float>(v + 3 * noise(random));
    }
    return y;
}

inline void WriteMixtureDatabase(const std::filesystem::path& path, int records, int points, double start,
                                 double step, unsigned seed, const char* benchmark) {
    const std::vector<Profile> real = MixtureSources(benchmark);
    std::mt19937 random(seed);
    ArchiveHandle h = Archive_New();
    Archive_NewFile(h, path.c_str());
    for (int n = 0; n < records; ++n) {
        const std::vector<float> y = MixtureProfile(real, n, points, start, step, random);
        trov::app::Pattern p;
        p.profile(trov::Variant::Array(trov::SafeArray::FromValues(trov::VT_R4, y.data(), points, 1)));
        p.StartAngle(static_cast<float>(start));
        p.EndAngle(static_cast<float>(start + step * (points - 1)));
        p.ChemicalName("mixture " + std::to_string(n));
        p.fileName("measured.raw");
        const std::string name = "pattern_" + std::to_string(n) + ".raw";
        Archive_AddPattern(h, p.mHandle(), name.c_str());
    }
    Archive_Flush(h);
    Archive_Destroy(&h);
}

// A benchmark's own folder under the temporary folder, its mixture database written there on
// first use, and fresh writable copies of that database.
class MixtureDatabaseFolder {
public:
    MixtureDatabaseFolder(const char* benchmark, unsigned seed, int records, int points, double start, double step)
        : benchmark_(benchmark), seed_(seed), records_(records), points_(points), start_(start), step_(step) {
        std::string t = (std::filesystem::temp_directory_path() / ("trov_" + benchmark_ + "_XXXXXX")).string();
        folder_ = ::mkdtemp(t.data());
    }
    const std::filesystem::path& Folder() const { return folder_; }
    const std::filesystem::path& Source() {
        if (source_.empty()) {
            source_ = folder_ / "source.par";
            WriteMixtureDatabase(source_, records_, points_, start_, step_, seed_, benchmark_.c_str());
        }
        return source_;
    }
    std::shared_ptr<trov::app::DataArchive> FreshCopy(const std::string& name) {
        const std::filesystem::path copy = folder_ / name;
        std::filesystem::copy_file(Source(), copy, std::filesystem::copy_options::overwrite_existing);
        auto db = std::make_shared<trov::app::DataArchive>();
        db->OpenFile(copy.string(), true);
        return db;
    }

private:
    std::string benchmark_;
    unsigned seed_;
    int records_, points_;
    double start_, step_;
    std::filesystem::path folder_, source_;
};

}  // namespace trov::bench
