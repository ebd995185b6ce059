#include "app/runs/setup_tables.h"

namespace trov::app {

DatasetSetupTables& SetupTables() {
    static DatasetSetupTables tables;
    return tables;
}

}  // namespace trov::app
