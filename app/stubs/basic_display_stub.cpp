/*
 * Keeps one results window that stores the run it is given and logs the hand-over.
 * BasicDisplayInstance makes the window when there is none or the last one was unloaded, so a
 * caller can get the reference and call setDataSources at once.
 */
#include "app/stubs/basic_display_stub.h"

#include <QPointer>

#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"

namespace trov::app {

namespace {
QPointer<BasicDisplayStandIn> gBasicDisplay;
}  // namespace

BasicDisplayStandIn::BasicDisplayStandIn() : DisplayStandIn("BasicDisplay", "Results") {}

void BasicDisplayStandIn::setDataSources(std::shared_ptr<DataArchive> db, std::shared_ptr<DataArchive> phaseDB,
                                  const std::string& outputFolder, const std::string& dataFolder, float cutLevel,
                                  const std::string& runType, bool allowShift, std::int16_t amorphousCount) {
    // The window shares ownership of both archives, which holds them until the next hand-over or
    // its own destruction.
    this->db = std::move(db);
    this->phaseDB = std::move(phaseDB);
    this->outputFolder = outputFolder;
    this->dataFolder = dataFolder;
    this->cutLevel = cutLevel;
    this->runType = runType;
    this->allowShift = allowShift;
    this->amorphousCount = amorphousCount;
    Record("setDataSources " + runType + " " + outputFolder);
}

BasicDisplayStandIn& BasicDisplayInstance() {
    if (!gBasicDisplay || IsUnloaded(gBasicDisplay)) {
        gBasicDisplay = new BasicDisplayStandIn;
        MDIMain::Instance().ShowChild(gBasicDisplay);
    }
    return *gBasicDisplay;
}

}  // namespace trov::app
