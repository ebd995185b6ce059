// The control file trov_classify writes for its own run, read back by the run driver's reader:
// the output folder it was given is the folder the run writes into, however short its name.
// (A process test cannot make a folder of so short an absolute name: it would lie at the root.)

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/runs/run_context.h"
#include "app/runs/run_control_file.h"
#include "app/runs/setup_multiple_data.h"
#include "app/tools/control_file_job.h"

namespace {

namespace fs = std::filesystem;

// The output folder as the driver makes it of the reader's: the separators that end it dropped.
std::optional<std::string> FolderRead(const trov::app::ControlFileJob& job, const fs::path& scratch) {
    const fs::path file = scratch / "job.ctl";
    std::ofstream(file, std::ios::binary) << trov::app::JobControlText(job);
    trov::app::setupMultipleData dialog;
    dialog.Load();
    trov::app::RunValues values;
    const trov::app::RunControlResult read = trov::app::ReadRunControlFile(file.string(), dialog, values);
    EXPECT_TRUE(read.ok) << job.output;
    EXPECT_TRUE(values.exitAfterRun);
    if (!read.outputFolder) return std::nullopt;
    std::string folder = *read.outputFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

TEST(JobControlText, TheOutputFolderIsTheOneGivenHoweverShortItsName) {
    std::string pattern = (fs::temp_directory_path() / "trov_job_control_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path scratch = pattern;
    trov::app::ControlFileJob job;
    job.data = scratch / "data";
    for (const std::string& folder : std::vector<std::string>{"/a", "/ab", "/abc", "/abcd", (scratch / "o5").string()}) {
        job.output = folder;
        EXPECT_EQ(FolderRead(job, scratch), folder);
    }
    // No folder given: the driver makes a fresh one.
    job.output.clear();
    EXPECT_EQ(FolderRead(job, scratch), std::nullopt);
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

// A data folder that is not there is named; the default one (no folder given: the real data
// folder of the clone the program was built from, gone once the clone moved or when installed
// elsewhere) is named as the default, with how to give a folder instead.
TEST(MissingDataFolderText, NamesTheFolderAndForTheDefaultHowToGiveOne) {
    trov::app::ControlFileJob job;
    job.data = "/moved/clone/../shared/data/real";
    job.defaultData = true;
    const std::string fallback = trov::app::MissingDataFolderText(job);
    EXPECT_NE(fallback.find("no data folder was given, and the default one, /moved/clone/../shared/data/real"),
              std::string::npos)
        << fallback;
    EXPECT_NE(fallback.find("does not exist"), std::string::npos) << fallback;
    EXPECT_NE(fallback.find("trov_classify [--output FOLDER] DATA FOLDER"), std::string::npos) << fallback;
    job.data = "/home/me/my patterns";
    job.defaultData = false;
    EXPECT_EQ(trov::app::MissingDataFolderText(job), "trov_classify: the data folder /home/me/my patterns does not exist.");
}

}  // namespace
