#include "app/runs/setup_tables.h"

namespace trov::app {

DatasetSetupTables& SetupTables() {
    static DatasetSetupTables tables;
    return tables;
}

}  // namespace trov::app

namespace trov::app {

std::array<RangeSetting, 3>& AutoRunMaskRanges() {
    static std::array<RangeSetting, 3> ranges{};
    return ranges;
}

}  // namespace trov::app
