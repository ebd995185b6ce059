/*
 * Decides which options a reader gets: those pinned on its own thread first, then installed ones,
 * then the source, then the defaults. LiveOptionsNow copies the values through that same order,
 * and a PinnedLiveOptions then puts such a copy in front for one thread.
 */
#include "app/core/live_options.h"

#include <utility>

#include "app/core/edition.h"
#include "app/core/variant_convert.h"

namespace trov::app {

LiveOptions::~LiveOptions() = default;

// The dialog shows the settings in the regional format; so do the defaults here.
StoredLiveOptions::StoredLiveOptions()
    : wavelengthText_("1" + SystemDecimalSeparator() + "54056"), smoothFactorText_("1") {}

namespace {

const LiveOptions* gInstalled = nullptr;
thread_local const LiveOptions* tPinned = nullptr;
std::function<const LiveOptions&()> gSource;

// Built again on each read: the separator of the defaults' text may have changed since.
const StoredLiveOptions& Defaults() {
    // One object is refilled on each call, so a reference from an earlier call shows the new
    // values.
    static StoredLiveOptions defaults;
    defaults = StoredLiveOptions();
    return defaults;
}

}  // namespace

const LiveOptions& CurrentLiveOptions() {
    if (tPinned) return *tPinned;
    if (gInstalled) return *gInstalled;
    if (gSource) return gSource();
    return Defaults();
}

void SetLiveOptions(const LiveOptions* options) {
    // Each setter clears the other's choice, so at most one of the two is in force.
    gInstalled = options;
    gSource = nullptr;
}

void SetLiveOptionsSource(std::function<const LiveOptions&()> source) {
    gInstalled = nullptr;
    gSource = std::move(source);
}

StoredLiveOptions LiveOptionsNow() {
    const LiveOptions& now = CurrentLiveOptions();
    StoredLiveOptions kept;
    kept.SetWavelengthText(now.WavelengthText());
    kept.SetUseDspacings(now.UseDspacings());
    kept.SetSmoothFactorText(now.SmoothFactorText());
    kept.SetUseRawScale(now.UseRawScale());
    return kept;
}

// Only the address is held, so the options must outlive the pin. Pins nest when they end in
// reverse order on the thread that made them.
PinnedLiveOptions::PinnedLiveOptions(const LiveOptions& options) : previous_(tPinned) { tPinned = &options; }
PinnedLiveOptions::~PinnedLiveOptions() { tPinned = previous_; }

float LiveWavelength() { return TextToSingle(CurrentLiveOptions().WavelengthText()); }

}  // namespace trov::app
