#pragma once
// Four controls of the options dialog that the pattern object and its operations read as
// they stand, instead of the settings behind them. The program installs its options dialog
// (app/options) as the source; until then, the values are the settings' defaults.

#include <cstdint>
#include <functional>
#include <string>

namespace trov::app {

class LiveOptions {
public:
    virtual ~LiveOptions();
    // txtLambda: the default X-ray wavelength in angstrom, as typed.
    virtual std::string WavelengthText() const = 0;
    // optdSp: true when the program works in d-spacings.
    virtual bool UseDspacings() const = 0;
    // txtSmoothFactor: the wavelet smoothing factor, as typed.
    virtual std::string SmoothFactorText() const = 0;
    // chkUseRawScale: 1 when ticked, 0 when clear.
    virtual std::int16_t UseRawScale() const = 0;
};

// Options that hold their own values, starting from the settings' defaults
// (Wavelength 1.54056, useDspacings false, Smooth 1, UseUnscaledQuant 0).
class StoredLiveOptions : public LiveOptions {
public:
    StoredLiveOptions();
    std::string WavelengthText() const override { return wavelengthText_; }
    bool UseDspacings() const override { return useDspacings_; }
    std::string SmoothFactorText() const override { return smoothFactorText_; }
    std::int16_t UseRawScale() const override { return useRawScale_; }

    void SetWavelengthText(std::string text) { wavelengthText_ = std::move(text); }
    void SetUseDspacings(bool on) { useDspacings_ = on; }
    void SetSmoothFactorText(std::string text) { smoothFactorText_ = std::move(text); }
    void SetUseRawScale(std::int16_t value) { useRawScale_ = value; }

private:
    std::string wavelengthText_;
    bool useDspacings_ = false;
    std::string smoothFactorText_;
    std::int16_t useRawScale_ = 0;
};

// The options in use.
const LiveOptions& CurrentLiveOptions();
// Installs fixed options (a test's values); not owned; null goes back to the defaults.
void SetLiveOptions(const LiveOptions* options);
// Installs a source asked on every read, so that the options dialog can be created by the
// first read; an empty source goes back to the defaults. Replaces SetLiveOptions' options.
void SetLiveOptionsSource(std::function<const LiveOptions&()> source);

// The options as they stand now, kept for work on other threads, which must not read the
// dialog; while a PinnedLiveOptions lives on a thread, that thread reads these.
StoredLiveOptions LiveOptionsNow();
class PinnedLiveOptions {
public:
    explicit PinnedLiveOptions(const LiveOptions& options);
    ~PinnedLiveOptions();
    PinnedLiveOptions(const PinnedLiveOptions&) = delete;
    PinnedLiveOptions& operator=(const PinnedLiveOptions&) = delete;

private:
    const LiveOptions* previous_;
};

// The wavelength text as a single; ConversionError when it is not a number.
float LiveWavelength();

}  // namespace trov::app
