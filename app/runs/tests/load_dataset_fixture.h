#pragma once
// A data set A of powder patterns ready for a loading pass: the output folder with its set
// folder, a data folder, the run description pointing at them, an empty sample database and
// thumbnails off; patterns written as two-column text files.

#include <fstream>
#include <string>

#include "app/core/data_archive.h"
#include "app/core/settings.h"
#include "app/runs/tests/runs_test_support.h"

namespace trov::app::test {

class LoadDatasetFixture : public RunsTest {
protected:
    void SetUp() override {
        RunsTest::SetUp();
        out_ = Folder("out");
        set_ = Folder("out/PXRD");
        data_ = Folder("data");
        LogInto(out_);
        run_.numDataSets = 1;
        run_.dataSetUsed[0] = 1;
        run_.dataTypeName[0] = "Powder XRD";
        run_.dataTypeLabel[0] = "PXRD";
        run_.outputFolder = out_.string();
        run_.combinationFolder[0] = set_.string();
        run_.dataLocation[0] = data_.string();
        run_.sampleDatabase[0] = (set_ / "samples.par").string();
        run_.processingOptions[0].peakThreshold = 0.05f;
        NewDatabase(run_.sampleDatabase[0]);
        Prefs().ZTcreateThumbnails = 0;
    }
    // An empty pattern database at the path.
    static void NewDatabase(const std::string& path) {
        DataArchive db;
        EXPECT_EQ(db.NewFile(path), 0) << path;
        db.CloseArchive();
    }
    // The reference phases of set A: the folder, their count and an empty reference database.
    void UseReferences(const fs::path& folder, std::int16_t count) {
        run_.referenceDatabase[0] = (set_ / "refs.par").string();
        run_.knownLocation[0] = folder.string();
        run_.knownCount[0] = count;
        NewDatabase(run_.referenceDatabase[0]);
    }
    // A pattern of points values from 5 degrees in steps of 0.02, a peak every 37th point.
    static void XyFileAt(const fs::path& file, int points, double step = 0.02) {
        std::ofstream out(file, std::ios::binary);
        for (int k = 0; k < points; ++k) out << 5.0 + step * k << " " << 100 + (k % 37 == 0 ? 900 : 0) << "\r\n";
    }
    void XyFile(const std::string& name, int points, double step = 0.02) { XyFileAt(data_ / name, points, step); }

    fs::path out_, set_, data_;
};

}  // namespace trov::app::test
