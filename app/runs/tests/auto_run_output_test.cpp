/*
 * Tests PrepareAutoRunOutput, which checks an output folder before a run and clears an earlier
 * run's files from it. Each test builds a real folder, queues the user's answer where a question
 * is expected, calls the function, and compares the returned status, the messages and the files
 * left on disk. The location goes in by reference and may come back changed, so it has to be a
 * named string.
 */
#include "app/runs/auto_run_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/core/edition.h"
#include "app/core/settings.h"
#include "runs_test_support.h"

namespace trov::app::test {
namespace {

class AutoRunOutputTest : public RunsTest {
protected:
    // An output folder of an earlier run, with a subfolder that holds output too.
    fs::path EarlierRun() {
        // Six files and one subfolder, seven entries in all. TROVlog.txt marks the folder as used
        // by a run, and notes.doc stands for a file of the user's own.
        const fs::path out = Folder("out");
        for (const char* name : {"TROVlog.txt", "errorlog.txt", "targets.txt", "dendrogram.dat", "clustering.dat",
                                 "notes.doc"})
            std::ofstream(out / name) << "x";
        fs::create_directories(out / "sub");
        std::ofstream(out / "sub" / "dendrogram.dat") << "x";
        return out;
    }
    // Lists the top level only. Directory order is unspecified, so the names are sorted; the order
    // is by byte value, which puts "TROVlog.txt" ahead of the lower-case names.
    std::vector<std::string> Left(const fs::path& out) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(AutoRunOutputTest, YesDeletesOnlyTheEarlierRunsOutput) {
    const fs::path out = EarlierRun();
    // The answer has to be queued before the call, because the question is asked inside it.
    prompter_->QueueMessage(MsgAnswer::Yes);
    std::string location = out.string();
    EXPECT_EQ(PrepareAutoRunOutput(Folder("data").string() + "/", location), AutoRunOutputCheck::Ready);
    EXPECT_EQ(location, out.string() + "/");
    // dendrogram.dat and clustering.dat are gone. The two logs stay because ZTcanDeleteLogfile was
    // not set here, and the subfolder is not entered.
    EXPECT_EQ(Left(out), (std::vector<std::string>{"TROVlog.txt", "errorlog.txt", "notes.doc", "sub", "targets.txt"}));
    EXPECT_TRUE(fs::exists(out / "sub" / "dendrogram.dat"));
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0],
              "Warning: The selected output folder already contains some " + AppTitle() +
                  " output files.\nThese will be deleted if you continue.\n"
                  "To prevent this, select No and choose another output location.");
}

// Files unzipped from an archive made on Windows keep its folders in their names: they are not
// the earlier run's output, however their names end.
TEST_F(AutoRunOutputTest, AFileWhoseNameOnlyEndsInARunFileNameStays) {
    const fs::path out = EarlierRun();
    // On a POSIX file system a backslash is an ordinary character, so each of these is a single
    // file directly in the output folder, not a path into another one.
    for (const char* name : {"old\\labels.dat", "C:\\runs\\membership.dat"}) std::ofstream(out / name) << "mine";
    Prefs().ZTcanDeleteLogfile = 1;
    prompter_->QueueMessage(MsgAnswer::Yes);
    std::string location = out.string();
    EXPECT_EQ(PrepareAutoRunOutput("/elsewhere/", location), AutoRunOutputCheck::Ready);
    EXPECT_EQ(Left(out), (std::vector<std::string>{"C:\\runs\\membership.dat", "notes.doc", "old\\labels.dat", "sub",
                                                   "targets.txt"}));
}

TEST_F(AutoRunOutputTest, LogsGoOnlyWhenAllowedAndTargetsNever) {
    const fs::path out = EarlierRun();
    // With this setting TROVlog.txt and errorlog.txt are deleted too, while targets.txt is still
    // kept.
    Prefs().ZTcanDeleteLogfile = 1;
    prompter_->QueueMessage(MsgAnswer::Yes);
    std::string location = out.string() + "/";
    EXPECT_EQ(PrepareAutoRunOutput("/elsewhere/", location), AutoRunOutputCheck::Ready);
    EXPECT_EQ(Left(out), (std::vector<std::string>{"notes.doc", "sub", "targets.txt"}));
}

TEST_F(AutoRunOutputTest, NoKeepsEverythingAndTheEditionSwitchDoesNotAsk) {
    const fs::path out = EarlierRun();
    prompter_->QueueMessage(MsgAnswer::No);
    std::string location = out.string() + "/";
    EXPECT_EQ(PrepareAutoRunOutput("/elsewhere/", location), AutoRunOutputCheck::Declined);
    // All seven entries of EarlierRun are still there.
    EXPECT_EQ(Left(out).size(), 7u);

    // The edition is shared by the whole program, so its name and title are kept here and put back
    // after the call.
    const std::string edition = EditionName(), title = AppTitle();
    SetEdition(edition, "ZenTROV 2");
    EXPECT_EQ(PrepareAutoRunOutput("/elsewhere/", location), AutoRunOutputCheck::Ready);
    SetEdition(edition, title);
    // The one message is from the declined call above; under the title "ZenTROV 2" the files were
    // deleted without a question.
    EXPECT_EQ(prompter_->messages().size(), 1u);
    EXPECT_FALSE(fs::exists(out / "dendrogram.dat"));
}

TEST_F(AutoRunOutputTest, WithoutTheRunLogNothingHappens) {
    const fs::path out = EarlierRun();
    // Without this log the folder does not count as an earlier run's, so six of the seven entries
    // remain, dendrogram.dat among them, and nothing is asked.
    fs::remove(out / "TROVlog.txt");
    std::string location = out.string() + "/";
    EXPECT_EQ(PrepareAutoRunOutput("/elsewhere/", location), AutoRunOutputCheck::Ready);
    EXPECT_EQ(Left(out).size(), 6u);
    EXPECT_TRUE(prompter_->asked().empty());
}

TEST_F(AutoRunOutputTest, TheDataFolderAndAMissingFolderAreRefused) {
    const fs::path x = Folder("d/x");
    Folder("d/y");
    const std::string base = (Home() / "d").string();
    struct Case {
        std::string data, output;
        AutoRunOutputCheck expected;
    };
    // The two folders count as the same when they differ only in letter case, in a ".." step or in
    // the final slash. The missing folder is refused and not created.
    const Case cases[] = {
        {base + "/x/", base + "/X/", AutoRunOutputCheck::SameAsData},
        {base + "/x/", base + "/y/../x", AutoRunOutputCheck::SameAsData},
        {base + "/x/", base + "/x", AutoRunOutputCheck::SameAsData},
        {base + "/x/", base + "/missing/", AutoRunOutputCheck::NotWritable},
        {base + "/x/", base + "/y/", AutoRunOutputCheck::Ready},
    };
    for (const Case& c : cases) {
        std::string location = c.output;
        EXPECT_EQ(PrepareAutoRunOutput(c.data, location), c.expected) << c.output;
    }
    const auto messages = prompter_->messages();
    // Five cases but four messages, since the last one is accepted silently. Index 3 is therefore
    // the message for the missing folder.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], "Sorry, the input and output folders cannot be set to the same location.");
    EXPECT_EQ(messages[3],
              "Error: The selected output folder is not writable. Please select a different location.\n"
              "For best results, create a new, empty folder.");
}

}  // namespace
}  // namespace trov::app::test
