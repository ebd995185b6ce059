#include "app/runs/setup_tables.h"

namespace trov::app {

DatasetSetupTables& SetupTables() {
    static DatasetSetupTables tables;
    return tables;
}

}  // namespace trov::app

namespace trov::app {

std::array<RangeSetting, 3>& AutoRunMaskRanges() {
    // Off until the run's options switch a range on.
    static std::array<RangeSetting, 3> ranges{RangeSetting{-1.0f, 0.0f, 0.0f}, RangeSetting{-1.0f, 0.0f, 0.0f},
                                              RangeSetting{-1.0f, 0.0f, 0.0f}};
    return ranges;
}

}  // namespace trov::app
