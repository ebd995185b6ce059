#include "app/runs/run_driver_entry.h"

namespace trov::app {

namespace {
RunDriverEntry& Entry() {
    static RunDriverEntry entry;
    return entry;
}
}  // namespace

void SetRunDriverEntry(RunDriverEntry entry) { Entry() = std::move(entry); }
const RunDriverEntry& InstalledRunDriverEntry() { return Entry(); }

RunDriverValues& CurrentRunDriverValues() {
    static RunDriverValues values;
    return values;
}

}  // namespace trov::app
