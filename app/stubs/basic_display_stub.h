#pragma once
// Stand-in for the single-set results window of the one-dimensional professional edition
// where the program has not installed the real one (the shell's own tests): it records the run it is handed (StandInEvents) and keeps the run's
// databases open for as long as it is loaded, as the real window does.

#include <memory>
#include <string>

#include "app/core/data_archive.h"
#include "app/stubs/display_windows_stub.h"

namespace trov::app {

class BasicDisplayStandIn : public DisplayStandIn {
    Q_OBJECT
public:
    BasicDisplayStandIn();
    void setDataSources(std::shared_ptr<DataArchive> db, std::shared_ptr<DataArchive> phaseDB,
                        const std::string& outputFolder, const std::string& dataFolder, float cutLevel,
                        const std::string& runType, bool allowShift, std::int16_t amorphousCount);

    std::shared_ptr<DataArchive> db;
    std::shared_ptr<DataArchive> phaseDB;
    std::string outputFolder;
    std::string dataFolder;
    float cutLevel = 0;
    std::string runType;
    bool allowShift = false;
    std::int16_t amorphousCount = 0;
};

// The program-wide instance, loaded (and shown inside the main window) on first use.
BasicDisplayStandIn& BasicDisplayInstance();

}  // namespace trov::app
