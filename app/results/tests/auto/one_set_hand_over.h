#pragma once
// A sample database handed to a new automatic-run window as the driver hands over a run's
// results: no known phases, the run type "AUTO_FILES".
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/data_archive.h"
#include "app/results/auto_display.h"
#include "app/shell/mdi_main.h"

namespace trov::app::test {

inline AutoDisplay* HandOverSamples(const std::filesystem::path& folder, std::shared_ptr<DataArchive> db,
                                    ResultViewCalls& views) {
    auto* w = new AutoDisplay;
    w->viewCalls = &views;
    MDIMain::Instance().ShowChild(w);
    std::string out = folder.string(), data = "/data/pxrd/", runType = "AUTO_FILES";
    float cut = 0.5f;
    bool offsets = false;
    std::int16_t amorphous = 0;
    w->setDataSources(std::move(db), std::make_shared<DataArchive>(), out, data, cut, runType, offsets, amorphous);
    return w;
}

// The sample database of a run description's first data set, opened to read.
inline std::shared_ptr<DataArchive> SampleDatabaseOf(const std::string& file) {
    auto db = std::make_shared<DataArchive>();
    db->OpenFile(file, true);
    return db;
}

}  // namespace trov::app::test
