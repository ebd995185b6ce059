#pragma once
// Spectra in the binary OPUS format of infrared and Raman spectrometers: one absorbance,
// transmittance or Raman spectrum from its data-status block and its data block.

#include <cstdint>
#include <string>
#include <vector>

namespace trov::app::OpusFileHandler {

struct OpusSpectrum {
    bool read = false;  // a spectrum was read; every failure clears it
    double firstX = 0;  // data-status parameter FXV
    double lastX = 0;   // LXV
    std::int32_t pointCount = 0;  // NPT
    float maximum = 0;
    float minimum = 0;
    float mean = 0;
    std::vector<float> values;  // x ascending after the read
    std::string kind;           // "Raman", "Absorbance" or "Transmittance": the data block chosen
    std::string statusText;     // one line per data-status parameter: name, " - ", value, CR LF
    bool statusRead = false;    // the data-status block was read up to its "END"
    bool dataRead = false;
};

// Reads one spectrum. Never fails outwardly: a file that cannot be read gives read == false.
// Every offset, length and count of the file is checked against its size.
OpusSpectrum populate(const std::string& fileName);

}  // namespace trov::app::OpusFileHandler
