#pragma once
// The program-wide set-up tables of a multi-dataset run, one entry per data set A to D (room
// for a fifth): written by the set-up dialog and its range and transform dialogs, read by
// the run driver into each data set's processing options. They keep their contents between
// runs; only the set-up dialog's loading clears the transform flags.

#include <array>

namespace trov::app {

// One x-range: flag 1.0 in use, -1.0 not in use; start and end in x.
struct RangeSetting {
    float flag = 0.0f;
    float start = 0.0f;
    float end = 0.0f;
};

struct DatasetTransformSetting {
    float fourier = 0.0f;     // 1.0 or 0.0
    float derivative = 0.0f;  // 1.0 or 0.0
    float order = 0.0f;       // derivative order
};

constexpr int kSetupTableDatasets = 5;

struct DatasetSetupTables {
    // Three masked ranges per data set.
    std::array<std::array<RangeSetting, 3>, kSetupTableDatasets> DatasetMaskRanges{};
    // The range matched within, per data set.
    std::array<RangeSetting, kSetupTableDatasets> DatasetMatchRange{};
    std::array<DatasetTransformSetting, kSetupTableDatasets> DatasetTransform{};
};

DatasetSetupTables& SetupTables();

// The three masked ranges of an automatic run.
std::array<RangeSetting, 3>& AutoRunMaskRanges();

}  // namespace trov::app
