/*
 * Holds the one options form, built and loaded on first use, and serves it as the source of the
 * live options.
 */
#include "app/options/current_options.h"

#include <memory>

#include "app/core/live_options.h"

namespace trov::app {

namespace {

std::unique_ptr<frmOptions> gOptions;

}  // namespace

frmOptions& frmOptionsInstance() {
    if (!gOptions) {
        // Set before Load, so a nested call gets this same form.
        gOptions = std::make_unique<frmOptions>();
        gOptions->Load();
    }
    return *gOptions;
}

bool frmOptionsLoaded() { return gOptions != nullptr; }

void UnloadOptions() { gOptions.reset(); }

void InstallOptionsAsLiveOptions() {
    SetLiveOptionsSource([]() -> const LiveOptions& { return frmOptionsInstance(); });
}

std::string ReportCopyFolder() { return ReportTemplateOf(frmOptionsInstance().lblReportTemplatePath); }

}  // namespace trov::app
