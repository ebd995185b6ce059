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

void multiDB::ZTrunMultipleData(std::string& kind) {
    // A copy: a run may install another entry while it runs.
    if (const RunDriverEntry entry = Entry()) entry(kind);
}

RunDriverValues& CurrentRunDriverValues() {
    static RunDriverValues values;
    return values;
}

}  // namespace trov::app
