// `trov DATABASE.par` and the database window's Import button, on an X server of the test's own:
// a pattern file imported into a database written before the processing's anchors were set at
// x = 0 joins its records as they were stored, without the mark "Grid Anchored", and one imported
// into a database the program writes now takes the mark, so that every database's records are
// processed alike and match one another as they did.
#include "app/tests/e2e/sample_run.h"

using namespace trov::e2e;
namespace fs = std::filesystem;

namespace database_import {

class DatabaseImport : public OwnDisplayTest {
protected:
    // How many records of the database file hold the mark: a record stores each item's name.
    static std::size_t Marked(const fs::path& database) {
        const std::string bytes = ReadFile(database), mark = "Grid Anchored";
        std::size_t count = 0;
        for (std::size_t at = bytes.find(mark); at != std::string::npos; at = bytes.find(mark, at + 1)) ++count;
        return count;
    }
    // Opens the database in the database window, imports the file with its Import button and the
    // processing options as they are offered, and ends the program.
    void Import(const fs::path& database, const fs::path& file) {
        WriteFile(Root() / "answers.txt", "file " + file.string() + "\n");
        auto trov = Start("trov", {database.string()}, "home", {},
                          Screen({{"TROV_PROMPTER", (Root() / "answers.txt").string()}}));
        ASSERT_TRUE(trov->WaitForWindow("DBInfo", 60)) << trov->Err() << trov->WindowLog();
        std::size_t before = 0;
        trov->LookUntil([&] { return (before = trov->HeldText("DBInfo", "grdDB.rows").size()) >= 3; }, 60);
        ASSERT_GE(before, 3u) << trov->WindowLog();
        const auto button = trov->SeenPoint("button", "DBInfo", "cmdImport");
        ASSERT_TRUE(button) << trov->WindowLog();
        ASSERT_TRUE(display_->Click(button->first, button->second));
        ASSERT_TRUE(trov->WaitForWindow("frmImportOptions", 60)) << trov->Err() << trov->WindowLog();
        ASSERT_TRUE(display_->Keys(trov->pid(), "Processing Options", "Return")) << trov->Err();
        EXPECT_TRUE(trov->LookUntil([&] { return trov->HeldText("DBInfo", "grdDB.rows").size() > before; }, 120))
            << trov->WindowLog();
        EXPECT_TRUE(trov->End());
    }
};

TEST_P(DatabaseImport, AnImportedPatternIsProcessedAsTheDatabasesOwnRecordsWere) {
    const fs::path fixture = fs::path(TROV_SOURCE_DIR) / "app/tests/e2e/older_database";
    const fs::path older = Work() / "older.par", scan = fixture / "samples" / "A2.xy";
    fs::copy_file(fixture / "references.par", older);
    ASSERT_EQ(Marked(older), 0u);
    ASSERT_NO_FATAL_FAILURE(Import(older, scan));
    EXPECT_EQ(Marked(older), 0u);
    EXPECT_GT(fs::file_size(older), fs::file_size(fixture / "references.par"));

    // The same references as a run writes them now: each of its records, and the one imported, marked.
    const fs::path output = Work() / "now";
    WriteFile(Home("maker") / "trov.ini", "[Advanced]\nZTcreateThumbnails=0\n");
    auto run = RunToEnd("trov_classify", {"--output", output.string(), (fixture / "references").string()}, 240, "maker");
    ASSERT_EQ(run->Status(), 0) << run->Out() << run->Err();
    fs::path written;
    for (const auto& entry : fs::directory_iterator(output))
        if (entry.path().filename().string().starts_with("SampleDatabase_")) written = entry.path();
    ASSERT_FALSE(written.empty());
    ASSERT_EQ(Marked(written), 3u);
    ASSERT_NO_FATAL_FAILURE(Import(written, scan));
    EXPECT_EQ(Marked(written), 4u);
}

INSTANTIATE_TEST_SUITE_P(Build, DatabaseImport, ::testing::Values("build"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace database_import
