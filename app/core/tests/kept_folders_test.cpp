#include "app/core/kept_folders.h"

#include <cstdlib>
#include <optional>

#include "app/core/temp_folder.h"
#include "app/core/tests/core_test_support.h"
#include "app/core/user_paths.h"
#include "platform/scripted_prompter.h"

namespace trov::app {
namespace {

namespace fs = std::filesystem;

// The tests' own $TMPDIR, restored afterwards.
class KeptFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old;
        setenv("TMPDIR", (root_.path() / "tmp").c_str(), 1);
        fs::create_directories(root_.path() / "tmp");
    }
    void TearDown() override {
        if (oldTmp_) setenv("TMPDIR", oldTmp_->c_str(), 1);
        else unsetenv("TMPDIR");
    }
    static FileDialogResult Chosen(const fs::path& file) {
        FileDialogResult r;
        r.accepted = true;
        r.files = {file.string()};
        return r;
    }
    test::TempFolder root_;
    std::optional<std::string> oldTmp_;
};

TEST_F(KeptFoldersTest, TheProgramsTemporaryFoldersAndWhatTheyHoldAreTheOnesItRemoves) {
    const fs::path unpack = MakeTempFolder();
    ASSERT_FALSE(unpack.empty());
    const fs::path output = MakePrivateFolder();
    struct Case {
        fs::path path;
        bool removed;
    };
    for (const Case& c : {Case{unpack, true}, Case{unpack / "grid.dat", true}, Case{unpack / "Rerun_SelectedSamples", true},
                          Case{unpack / "a" / ".." / "b.dat", true}, Case{TempBaseFolder() / "ptrov_x.tmp", true},
                          Case{output, false}, Case{output / "grid.dat", false}, Case{TempBaseFolder(), false},
                          Case{TempBaseFolder() / "mine.dat", false}, Case{root_.path() / "ptrov_abc.tmp", false},
                          Case{HomeFolder(), false}, Case{{}, false}}) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(InFolderTheProgramRemoves(c.path), c.removed);
    }
    RemoveTempFolder(unpack);
}

// A dialog that would start in an unpack folder starts beside the archive unpacked there; in
// another of the program's folders, in the folder last saved into, else in the home folder. A
// folder the user keeps is left as it is.
TEST_F(KeptFoldersTest, TheStartFolderIsTheArchivesOwnElseTheLastSavedIntoElseHome) {
    const fs::path unpack = MakeTempFolder(), scratch = MakeTempFolder();
    const fs::path archives = root_.path() / "my archives", saves = root_.path() / "saves";
    fs::create_directories(archives);
    fs::create_directories(saves);
    NoteUnpackedArchive(unpack, archives / "Run 1.ptrovarchive");
    EXPECT_EQ(fs::path(KeptStartFolder(unpack.string())), archives);
    EXPECT_EQ(fs::path(KeptStartFolder((unpack / "Rerun_SelectedSamples").string())), archives);
    EXPECT_EQ(KeptStartFolder(saves.string()), saves.string());
    EXPECT_EQ(KeptStartFolder(""), "");
    NoteSaveFolder(unpack);  // never taken
    const std::string before = KeptStartFolder(scratch.string());
    EXPECT_TRUE(before == HomeFolder().string() || !InFolderTheProgramRemoves(before)) << before;
    NoteSaveFolder(saves);
    EXPECT_EQ(fs::path(KeptStartFolder(scratch.string())), saves);
    RemoveTempFolder(unpack);
    RemoveTempFolder(scratch);
}

// The prompter in front: a save dialog that would start in a folder the program removes starts
// where the user keeps files, its name kept; a file chosen there is refused saying why and the
// dialog asked again; open dialogs and other folders go through as asked.
TEST_F(KeptFoldersTest, SaveDialogsNeverStartInOrSaveIntoAFolderTheProgramRemoves) {
    const fs::path unpack = MakeTempFolder();
    const fs::path archives = root_.path() / "archives";
    fs::create_directories(archives);
    NoteUnpackedArchive(unpack, archives / "Run.ptrovarchive");
    auto inner = std::make_shared<ScriptedPrompter>();
    KeptFolderPrompter prompter(inner);

    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = "Export Pattern Clusters";
    request.initialFolder = unpack.string();
    request.initialName = "grid.dat";
    inner->QueueFile(Chosen(unpack / "grid.dat"));
    inner->QueueMessage(MsgAnswer::OK);
    inner->QueueFile(Chosen(archives / "grid.dat"));
    const FileDialogResult chosen = prompter.File(request);
    ASSERT_TRUE(chosen.accepted);
    EXPECT_EQ(chosen.files.front(), (archives / "grid.dat").string());
    ASSERT_EQ(inner->asked().size(), 3u);
    EXPECT_EQ(fs::path(inner->asked()[0].file.initialFolder), archives);
    EXPECT_EQ(inner->asked()[0].file.initialName, "grid.dat");
    EXPECT_EQ(inner->asked()[1].text, RemovedFolderRefusal((unpack / "grid.dat").string()));
    EXPECT_EQ(fs::path(inner->asked()[2].file.initialFolder), archives);

    // A name that holds the unpack folder loses it.
    request.initialFolder.clear();
    request.initialName = (unpack / "savedresults.ptrovarchive").string();
    inner->QueueFile(FileDialogResult{});
    EXPECT_FALSE(prompter.File(request).accepted);
    EXPECT_EQ(fs::path(inner->asked().back().file.initialFolder), archives);
    EXPECT_EQ(inner->asked().back().file.initialName, "savedresults.ptrovarchive");

    // Kept folders and open dialogs are not touched.
    request.initialName = (archives / "savedresults.ptrovarchive").string();
    inner->QueueFile(FileDialogResult{});
    prompter.File(request);
    EXPECT_EQ(inner->asked().back().file.initialName, request.initialName);
    FileDialogRequest open;
    open.initialFolder = unpack.string();
    inner->QueueFile(Chosen(unpack / "results.ptrov"));
    EXPECT_TRUE(prompter.File(open).accepted);
    EXPECT_EQ(inner->asked().back().file.initialFolder, unpack.string());
    RemoveTempFolder(unpack);
}

// The message of results kept with a changed dendrogram says the folder they are in: beside the
// archive only when they are.
TEST_F(KeptFoldersTest, TheChangedDendrogramIsSaidToBeKeptWhereItIs) {
    const fs::path archives = root_.path() / "archives", home = root_.path() / "home";
    fs::create_directories(archives);
    fs::create_directories(home);
    const fs::path archive = archives / "Run.ptrovarchive";
    KeptArchive beside{archives / "Run with changed dendrogram.ptrovarchive", {}};
    EXPECT_EQ(ChangedDendrogramKeptText(beside, archive),
              "The changed dendrogram is kept with the results in " + beside.archive.string() + ", beside the archive " +
                  archive.string() + ", which is left as it was.");
    const std::string why = "the folder " + archives.string() + " cannot be written (Permission denied)";
    KeptArchive inHome{home / "Run with changed dendrogram.ptrovarchive", {why}};
    EXPECT_EQ(ChangedDendrogramKeptText(inHome, archive),
              "The changed dendrogram is kept with the results in " + inHome.archive.string() + "; the archive " +
                  archive.string() + " is left as it was.\r\nIt could not be kept beside the archive: " + why + ".");
    KeptArchive none{{}, {why, "no archive could be written in " + home.string() + " (No space left on device)"}};
    EXPECT_EQ(ChangedDendrogramKeptText(none, archive),
              "Sorry, the changed dendrogram could not be kept with the results: " + why + "; no archive could be "
              "written in " + home.string() + " (No space left on device).");
}

}  // namespace
}  // namespace trov::app
