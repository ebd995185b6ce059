#include "app/core/live_options.h"

#include "app/core/edition.h"
#include "app/core/variant_convert.h"

namespace trov::app {

LiveOptions::~LiveOptions() = default;

// The dialog shows the settings in the regional format; so do the defaults here.
StoredLiveOptions::StoredLiveOptions()
    : wavelengthText_("1" + SystemDecimalSeparator() + "54056"), smoothFactorText_("1") {}

namespace {

const LiveOptions* gInstalled = nullptr;

const StoredLiveOptions& Defaults() {
    static const StoredLiveOptions defaults;
    return defaults;
}

}  // namespace

const LiveOptions& CurrentLiveOptions() { return gInstalled ? *gInstalled : Defaults(); }

void SetLiveOptions(const LiveOptions* options) { gInstalled = options; }

float LiveWavelength() { return TextToSingle(CurrentLiveOptions().WavelengthText()); }

}  // namespace trov::app
