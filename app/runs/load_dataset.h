#pragma once
// loadDataset: one pass of a data set's files into its pattern database. The reference pass
// fills the set's reference database from its reference-phase folder, the sample pass its
// sample database from its data folder; each accepted file is processed with the set's own
// options, stored under its file name, shown in the run window and, in the sample pass, taken
// as a thumbnail. The amorphous check's per-record step follows the file loop.

#include <cstdint>
#include <string>

#include "app/runs/run_context.h"

namespace trov::app {

// 0 when the pass ran to its end, 1 when it ended early (a database did not open, or the
// input folder is missing).
std::int16_t loadDataset(RunContext& context, std::int16_t setIndex, bool isSamples);

// "thumbs" in the set's folder, and a picture's path in it.
std::string ThumbsFolder(const std::string& setFolder);
std::string ThumbnailPath(const std::string& setFolder, const std::string& fileName);

}  // namespace trov::app
