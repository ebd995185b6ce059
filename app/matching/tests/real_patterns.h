#pragma once
// The real instrument files as the matching tests use them: read, resampled, smoothed and
// peak-searched as a run does, and written into databases. Free of any test fixture, so that
// the window's tests share it.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"
#include "app/core/preprocess_pattern.h"

namespace trov::app::test {

namespace fs = std::filesystem;

inline fs::path RealDataDir() { return TROV_REAL_DATA_DIR; }
inline bool HaveRealData() { return fs::is_directory(RealDataDir()); }

struct RealPattern {
    std::string file;
    std::unique_ptr<Pattern> pattern;
};

// The real files a reader takes, each read, resampled, smoothed and peak-searched (the raw
// profiles keep their background, whose subtraction leaves them below the peak search's
// threshold); read once per test program.
inline const std::vector<RealPattern>& RealPatterns() {
    static std::vector<RealPattern> patterns = [] {
        std::vector<RealPattern> out;
        if (!HaveRealData()) return out;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(RealDataDir()))
            if (e.is_regular_file() && e.path().extension() != ".md") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            auto p = std::make_unique<Pattern>();
            if (p->LoadFromFile(f.string(), "") != 0) continue;
            const Variant profile = p->profile();
            if (!profile.deref().isArray() || profile.deref().array()->count() < 50) continue;
            if (!(p->EndAngle() > p->StartAngle())) continue;
            float jump = 0.0f;
            PreprocessPattern(false, *p, 0.05f, false, true, true, 0, 1.0f, jump);
            if (p->ProcessedProfile().deref().isNull() || p->peaks().deref().isNull()) continue;
            out.push_back({f.filename().string(), std::move(p)});
        }
        return out;
    }();
    return patterns;
}

// A new database at path holding the patterns under their names.
inline std::unique_ptr<DataArchive> MakeDatabase(const fs::path& path,
                                                 const std::vector<std::pair<std::string, const Pattern*>>& records) {
    auto db = std::make_unique<DataArchive>();
    if (db->NewFile(path.string()) != 0) throw std::runtime_error("cannot create " + path.string());
    for (const auto& [name, p] : records) {
        if (db->AddPattern(*p, name) != 0) throw std::runtime_error("cannot add " + name);
    }
    db->Flush();
    return db;
}

}  // namespace trov::app::test
