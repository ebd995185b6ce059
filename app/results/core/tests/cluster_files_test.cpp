// The cluster files of the automatic-run window's output folder, through the routines every
// results window shares, with that window's rules: the dendrogram's history over edits and
// undos, "update.dat", the well labels and their files, the labels of matrix runs, the grid's
// numbers, the listing and its export, the sample texts.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "app/core/tests/core_test_support.h"
#include "app/results/core/cluster_file_rules.h"
#include "app/results/core/dendrogram_undo.h"
#include "app/results/core/group_listing.h"
#include "app/results/core/pattern_panel.h"
#include "app/results/core/results_files.h"

namespace trov::app {
namespace {

using namespace test;
namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A tree of five samples as the cluster program writes it: {1, 4} and {2, 3, 5} below the
// cut; tag tells its versions apart.
std::string Body(const std::string& tag, const std::string& count = "    5") {
    return "   0.50000   0.90000   0.50000    " + tag + "\r\n" + count +
           "\r\n    1\r\n    2\r\n    3\r\n    4\r\n    5\r\n"
           "    1    4  0.1000\r\n    2    3  0.2000\r\n    2    5  0.3000\r\n    1    2  0.9000\r\n";
}
// The same tree as the dendrogram window saves an edit.
std::string Saved(const std::string& tag) { return "TITLE Saved tree from dendrogram view " + tag + "\r\n" + Body(tag); }
// What a taken-over edit becomes.
std::string Taken(const std::string& tag) { return "TITLE \r\n" + Body(tag); }

const char* kNow = "12/15/2026 1:00:00 AM";

class AutoClusterFiles : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        folder_ = Home() / "run";
        fs::create_directories(folder_);
        SetErrorLogFile((Home() / "errorlog.txt").string());
        rules_ = AutoRunClusterFileRules(5);
        listing_ = "The current clusters at cut-level 0.500:";
    }
    std::string Read(const std::string& name) const { return ReadFile(folder_ / name); }
    void Write(const std::string& name, const std::string& text) const { WriteFile(folder_ / name, text); }
    bool Has(const std::string& name) const { return fs::exists(folder_ / name); }
    std::string Name(std::int32_t m) const { return "sample_" + std::to_string(m) + ".raw"; }
    // The log lines written since the last call.
    std::vector<std::string> NewLogLines() {
        const std::string log = Read("TROVlog.txt");
        const std::string fresh = log.substr(std::min(logSeen_, log.size()));
        logSeen_ = log.size();
        return Lines(fresh);
    }
    // The dendrogram's files of the table: dendrogram, original, modified, disused.
    std::vector<std::string> History() const {
        std::vector<std::string> out;
        for (const char* f : {"dendrogram.dat", "dendrogram_original.dat", "dendrogram_modified.dat",
                              "dendrogram_disused.dat"})
            out.push_back(Has(f) ? Read(f) : "none");
        return out;
    }

    // As the automatic-run window records a change: a forced one writes and lists the groups
    // of the tree it records, otherwise those of the last listing.
    void Update(bool changed) {
        DendrogramBookkeepingHooks hooks;
        hooks.writeUpdateFile = [this, changed] {
            if (!changed) {
                WriteUpdateFile(folder_, members_);
                return;
            }
            const RecordedTreeGroups recorded = WriteUpdateFileOfRecordedTree(folder_);
            if (!recorded.groups.empty())
                listing_ = GroupListing(recorded.cut, recorded.groups, [this](std::int32_t m) { return Name(m); }).text;
        };
        hooks.listGroups = [this] {
            if (!listing_.empty()) AppendLogLines(folder_ / "TROVlog.txt", {"", listing_});
        };
        hooks.now = [] { return std::string(kNow); };
        RecordDendrogramEdit(folder_, changed, stale_, cutoff_, hooks, {}, rules_.dendrogram);
    }
    DendrogramUndoEnd Undo() {
        DendrogramUndoHooks hooks;
        AskUndoQuestions(hooks);
        hooks.closeViews = [this] { Update(false); };
        hooks.recordEdit = [this] { Update(true); };
        hooks.rebuild = [this] { ++rebuilds_; };
        return UndoDendrogramChanges(folder_, hooks);
    }
    // The log lines of one recorded edit.
    std::vector<std::string> EditLines(const char* kept, bool first) const {
        return {"",
                std::string(first ? "Original" : "Previous") + " dendrogram saved as " + (folder_ / kept).string(),
                "",
                std::string("User manually changed dendrogram at ") + kNow,
                "Listing group members...",
                ""};
    }

    fs::path folder_;
    ClusterFileRules rules_;
    GroupLists members_ = {{1, 4}, {2, 3, 5}};
    std::string listing_;
    bool stale_ = false;
    float cutoff_ = 0.4f;
    int rebuilds_ = 0;
    std::size_t logSeen_ = 0;
};

// ---------------------------------------------------------------- dendrogram history

TEST_F(AutoClusterFiles, TheDendrogramHistoryFollowsEditsAndUndos) {
    const std::string d0 = Body("0");
    Write("dendrogram.dat", d0);
    const std::string listing = listing_;
    auto editLog = [&](const char* kept, bool first) {
        std::vector<std::string> l = EditLines(kept, first);
        for (const std::string& line : Lines(listing)) l.push_back(line);
        return l;
    };

    // First recorded change: D0 is kept as the original.
    Write("tree_mod.dat", Saved("1"));
    Update(false);
    EXPECT_EQ(History(), (std::vector<std::string>{Taken("1"), d0, "none", "none"}));
    EXPECT_FALSE(Has("tree_mod.dat"));
    EXPECT_EQ(NewLogLines(), editLog("dendrogram_original.dat", true));
    // Second and third: the original stays, the one before the change is the modified one.
    Write("tree_mod.dat", Saved("2"));
    Update(false);
    EXPECT_EQ(History(), (std::vector<std::string>{Taken("2"), d0, Taken("1"), "none"}));
    EXPECT_EQ(NewLogLines(), editLog("dendrogram_modified.dat", false));
    Write("tree_mod.dat", Saved("3"));
    Update(false);
    EXPECT_EQ(History(), (std::vector<std::string>{Taken("3"), d0, Taken("2"), "none"}));
    EXPECT_EQ(NewLogLines(), editLog("dendrogram_modified.dat", false));
    const auto afterThird = [&] {
        for (const char* f : {"dendrogram_disused.dat", "dendrogram_index.dat", "dendrogram_index_old.dat",
                              "dendrogram_clean.dat"})
            fs::remove(folder_ / f);
        Write("dendrogram.dat", Taken("3"));
        Write("dendrogram_original.dat", d0);
        Write("dendrogram_modified.dat", Taken("2"));
        NewLogLines();
    };

    // Undo after the third change, "Original": D0 comes back, D3 is disused.
    afterThird();
    prompter_->QueueMessage(MsgAnswer::Yes);
    EXPECT_EQ(Undo(), DendrogramUndoEnd::Reverted);
    EXPECT_EQ(History(), (std::vector<std::string>{d0, d0, Taken("2"), Taken("3")}));
    EXPECT_EQ(prompter_->messages().back().rfind(
                  "Revert the dendrogram cut-level and clusters to original or last-saved user modified version?", 0),
              0u);
    std::vector<std::string> expected{"", "Reverting to original dendrogram state."};
    for (const std::string& l : EditLines("dendrogram_original.dat", true)) expected.push_back(l);
    auto log = NewLogLines();
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
    // The listing logged is the restored tree's, at its own cut: {1, 4} and {2, 3, 5}.
    EXPECT_EQ(Read("update.dat"), "1    1\r\n4    1\r\n2    2\r\n3    2\r\n5    2\r\n");
    EXPECT_EQ(log[expected.size()], "The current clusters at cut-level 0.500:");
    EXPECT_EQ(rebuilds_, 1);

    // "Modified" instead: D2 comes back.
    afterThird();
    prompter_->QueueMessage(MsgAnswer::No);
    EXPECT_EQ(Undo(), DendrogramUndoEnd::Reverted);
    EXPECT_EQ(History(), (std::vector<std::string>{Taken("2"), d0, Taken("2"), Taken("3")}));
    log = NewLogLines();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[1], "Reverting to previous dendrogram state.");
    EXPECT_EQ(log[3], "Previous dendrogram saved as " + (folder_ / "dendrogram_modified.dat").string());

    // Cancel changes nothing and logs nothing.
    afterThird();
    const auto before = History();
    prompter_->QueueMessage(MsgAnswer::Cancel);
    EXPECT_EQ(Undo(), DendrogramUndoEnd::Cancelled);
    EXPECT_EQ(History(), before);
    EXPECT_TRUE(NewLogLines().empty());

    // Undo after the first change: the question, then D0 back and D1 disused.
    for (const char* f : {"dendrogram_modified.dat", "dendrogram_disused.dat"}) fs::remove(folder_ / f);
    Write("dendrogram.dat", Taken("1"));
    Write("dendrogram_original.dat", d0);
    NewLogLines();
    prompter_->QueueMessage(MsgAnswer::Cancel);
    EXPECT_EQ(Undo(), DendrogramUndoEnd::Cancelled);
    EXPECT_EQ(History(), (std::vector<std::string>{Taken("1"), d0, "none", "none"}));
    EXPECT_EQ(prompter_->messages().back(), "Are you sure you wish to revert to the original dendrogram and cut-level?");
    prompter_->QueueMessage(MsgAnswer::OK);
    EXPECT_EQ(Undo(), DendrogramUndoEnd::Reverted);
    EXPECT_EQ(History(), (std::vector<std::string>{d0, d0, "none", Taken("1")}));
    EXPECT_EQ(NewLogLines()[1], "Reverting to original dendrogram state.");

    // Undo without a backup asks nothing and records the current tree, which becomes the original.
    fs::remove(folder_ / "dendrogram_original.dat");
    const std::size_t asked = prompter_->messages().size();
    EXPECT_EQ(Undo(), DendrogramUndoEnd::NothingKept);
    EXPECT_EQ(prompter_->messages().size(), asked);
    EXPECT_EQ(Read("dendrogram_original.dat"), d0);
    EXPECT_EQ(Read("dendrogram.dat"), d0);
    EXPECT_EQ(NewLogLines()[1], "Original dendrogram saved as " + (folder_ / "dendrogram_original.dat").string());
}

TEST_F(AutoClusterFiles, ATakenOverTreeIsTitledAndNumbered) {
    Write("dendrogram.dat", Body("0"));
    Write("dendrogram_wells.dat", "wells\r\n");
    Write("tree_mod.dat", Saved("1"));
    Update(false);
    const auto tree = Lines(Read("dendrogram.dat"));
    ASSERT_EQ(tree.size(), 12u);
    EXPECT_EQ(tree[0], "TITLE ");
    // Every other line as the view saved it, blanks and all.
    EXPECT_EQ(tree[1], "   0.50000   0.90000   0.50000    1");
    EXPECT_EQ(tree[8], "    1    4  0.1000");
    const auto index = Lines(Read("dendrogram_index.dat"));
    EXPECT_EQ(std::vector<std::string>(index.begin() + 3, index.begin() + 8),
              (std::vector<std::string>{" 1 ", " 2 ", " 3 ", " 4 ", " 5 "}));
    for (std::size_t k : {0u, 1u, 2u, 8u, 11u}) EXPECT_EQ(index[k], tree[k]) << k;
    EXPECT_EQ(Read("dendrogram_clean.dat"), Read("dendrogram_index.dat"));
    EXPECT_EQ(Read("dendrogram_wells.dat"), Read("dendrogram.dat"));
    EXPECT_EQ(Read("update.dat"), "1    1\r\n4    1\r\n2    2\r\n3    2\r\n5    2\r\n");

    // A count line that is no number: the index numbers as many leaves as the run has records.
    rules_ = AutoRunClusterFileRules(3);
    Write("tree_mod.dat", "TITLE x\r\n" + Body("2", "many"));
    Update(false);
    const auto numbered = Lines(Read("dendrogram_index.dat"));
    EXPECT_EQ(std::vector<std::string>(numbered.begin() + 2, numbered.begin() + 8),
              (std::vector<std::string>{"many", " 1 ", " 2 ", " 3 ", "    4", "    5"}));
    // The index copy before the rebuild is kept.
    EXPECT_EQ(Lines(Read("dendrogram_index_old.dat"))[3], " 1 ");
}

TEST_F(AutoClusterFiles, NoEditAndNoStaleListingTouchNothing) {
    Write("dendrogram.dat", Body("0"));
    Update(false);
    EXPECT_FLOAT_EQ(cutoff_, 0.0f);
    EXPECT_FALSE(Has("TROVlog.txt"));
    EXPECT_FALSE(Has("update.dat"));
    EXPECT_FALSE(Has("dendrogram_original.dat"));
    // A stale listing is logged as the initial assignments once.
    stale_ = true;
    Update(false);
    EXPECT_FALSE(stale_);
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"", "Initial Program group assignments", "",
                                                        "Listing group members...", "",
                                                        "The current clusters at cut-level 0.500:"}));
    EXPECT_FALSE(Has("dendrogram_original.dat"));
}

TEST_F(AutoClusterFiles, ABadEditOrAFailingCopyLeavesTheDendrogramFilesAsTheyWere) {
    Write("dendrogram.dat", Taken("2"));
    Write("dendrogram_original.dat", Body("0"));
    Write("dendrogram_modified.dat", Taken("1"));
    Write("dendrogram_index.dat", "index\r\n");
    Write("dendrogram_clean.dat", "index\r\n");
    Write("dendrogram_wells.dat", Taken("2"));
    auto snapshot = [this] {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(folder_))
            if (e.is_regular_file() && e.path().filename() != "TROVlog.txt" && e.path().filename() != "update.dat")
                out[e.path().filename().string()] = ReadFile(e.path());
        return out;
    };
    const auto before = snapshot();
    struct Case {
        const char* what;
        std::string edit;
    };
    const std::string body = Saved("3");
    const Case cases[] = {
        {"empty", ""},
        {"empty first line", "\r\n" + Body("3")},
        {"cut after its labels", body.substr(0, body.find("    1    4"))},
        {"one join short", body.substr(0, body.rfind("    1    2"))},
        {"no count line", "TITLE x\r\n   0.5\r\n"},
    };
    for (const Case& c : cases) {
        Write("tree_mod.dat", c.edit);
        Update(false);
        EXPECT_EQ(snapshot(), before) << c.what;
        EXPECT_NE(ReadFile(Home() / "errorlog.txt").find("tree_mod.dat is empty or incomplete"), std::string::npos);
    }
    // The copy of the replaced tree cannot be renamed into place: a folder holds its name.
    fs::remove(folder_ / "dendrogram_modified.dat");
    fs::create_directories(folder_ / "dendrogram_modified.dat" / "occupied");
    const auto occupied = snapshot();
    Write("tree_mod.dat", Saved("3"));
    Update(false);
    auto after = snapshot();
    EXPECT_EQ(after.erase("tree_mod.dat"), 1u);  // kept for the next try
    EXPECT_EQ(after, occupied);
    EXPECT_NE(ReadFile(Home() / "errorlog.txt").find("Unable to keep a copy of"), std::string::npos);
    for (const auto& e : fs::directory_iterator(folder_))
        EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << e.path();
}

TEST_F(AutoClusterFiles, UpdateFileLinesAreMemberFourBlanksGroup) {
    EXPECT_EQ(WriteUpdateFile(folder_, members_), 5);
    EXPECT_EQ(Lines(Read("update.dat")), (std::vector<std::string>{"1    1", "4    1", "2    2", "3    2", "5    2"}));
    // The table the views fill gives the same lines.
    const std::string lines = Read("update.dat");
    EXPECT_EQ(WriteUpdateFile(folder_, GroupTable::Of(members_)), 5);
    EXPECT_EQ(Read("update.dat"), lines);
    // No groups: no membership file for the silhouette view to take.
    EXPECT_EQ(WriteUpdateFile(folder_, GroupLists{}), 0);
    EXPECT_FALSE(Has("update.dat"));
}

// The listing keeps its groups apart with a line feed alone, as the message box shows it; in the
// run log, whose lines end in CR LF, each of its lines ends so too, the blank ones included.
TEST_F(AutoClusterFiles, TheListingGoesToTheLogWithEveryLineEndedInCrLf) {
    const std::string listing = GroupListing(0.5f, members_, [this](std::int32_t m) { return Name(m); }).text;
    ASSERT_NE(listing.find("\r\n\nGroup B"), std::string::npos) << listing;
    Write("TROVlog.txt", "Run started\r\n");
    AppendLogLines(folder_ / "TROVlog.txt", {"", listing, "\nlast\r\nline"});
    const std::string log = Read("TROVlog.txt");
    for (std::size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1))
        EXPECT_EQ(log[at - 1], '\r') << "byte " << at << " of\n" << log;
    std::string expected = "Run started\r\n\r\n";
    for (const std::string& line : Lines(listing)) expected += line + "\r\n";
    EXPECT_EQ(log, expected + "\r\n" + "\r\nlast\r\nline\r\n");
}

// ---------------------------------------------------------------- well labels

TEST(AutoRunWellLabels, LabelsByFormat) {
    struct Row {
        std::vector<std::string> names;
        std::int16_t format;
        std::vector<std::string> labels;
        std::int16_t formatAfter;
    };
    const std::vector<Row> rows = {
        {{"/d/plate7_A_B03.raw", "/d/plate7_C_D11.raw"}, 0, {"A_B03", "C_D11"}, 0},
        {{"/d/plate7_A_B03.raw", "/d/plate7_C_D11.raw"}, 1, {"B03", "D11"}, 1},
        {{"/d/plate7_A_B03.raw", "/d/plate7_C_D11.raw"}, 2, {"A_B03", "C_D11"}, 2},
        // The first name does not fit: every sample is numbered, format 0 from now on.
        {{"/d/sample.raw", "/d/plate7_A_B03.raw"}, 1, {"1", "2"}, 0},
        {{"/d/plate7_A_B03.raw", "/d/x.raw"}, 3, {"1", "2"}, 0},
        // One separator under format 2: the part before it.
        {{"/d/plate7_A_B03.raw", "/d/x_B03.raw"}, 2, {"A_B03", "x"}, 2},
        // No separator under format 1: the whole name.
        {{"/d/plate7_A_B03.raw", "/d/blank.raw"}, 1, {"B03", "blank"}, 1},
        // 15 characters keep their last 12; an empty identifier is the number.
        {{"/d/p_ABCDEFGHIJKLMNO.raw", "/d/plate_.raw"}, 1, {"DEFGHIJKLMNO", "2"}, 1},
        {{"/d/ABCDEFGHIJKLMNOxy.raw", "/d/ABCDEFGHIJKLMNOzz.raw"}, 0, {"xy", "zz"}, 0},
    };
    ResetLabelFormatFallback();
    for (const Row& r : rows) {
        WellLabelSettings s;
        s.rules = WellLabelRules::AutoRun;
        s.format = r.format;
        EXPECT_EQ(WellLabels(r.names, s), r.labels) << r.names.front() << " " << r.format;
        EXPECT_EQ(s.format, r.formatAfter) << r.names.front();
    }
    // The fallback holds for the rest of the process, the setting untouched.
    EXPECT_EQ(LabelFormatInUse(2), 0);
    ResetLabelFormatFallback();
    EXPECT_EQ(LabelFormatInUse(2), 2);
    // Format 0 cuts long names too.
    WellLabelSettings s;
    s.rules = WellLabelRules::AutoRun;
    s.maxLength = 4;
    EXPECT_EQ(WellLabels({"/d/a_longname1.raw", "/d/b_longname2.raw"}, s),
              (std::vector<std::string>{"ame1", "ame2"}));
}

TEST(AutoRunWellLabels, WellIdentifiersOfFileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"x_B007_0012.raw", "B0012"}, {"plate_A_B03.raw", "t_B03"}, {"one_B03.raw", ""},
        {"a_b_c", ""},                {"P1_AB12_C005.raw", "AC005"},
    };
    for (const auto& [name, ident] : cases)
        EXPECT_EQ(WellCodeFromFileName(name, WellCodeForm::LetterThenTail), ident) << name;
}

class AutoRunWellFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = t_.path();
        WriteFile(folder_ / "pie.dat", kPie);
        WriteFile(folder_ / "dendrogram.dat", kTree);
    }
    bool Run(std::vector<std::string>& labels, bool fromFile, std::int16_t extract = 1) {
        WellLabelSettings s;
        s.rules = WellLabelRules::AutoRun;
        s.extract = extract;
        s.format = 1;
        return WriteWellIndexFiles({folder_, fromFile ? std::vector<std::string>{} : names_, 4}, s, labels, fromFile);
    }
    std::string Read(const char* name) const { return ReadFile(folder_ / name); }
    static constexpr const char* kPie =
        "KEYTABLE 2\r\nsample9 1 1.0\r\nsample10 2 1.0\r\nsample11 1 0.5\r\nsample12 2 1 0.5 3 0.5\r\nextra\r\n";
    static constexpr const char* kTree =
        "TITLE run\r\n0.5 0.9 0.5\r\n4\r\n1\r\n2\r\n3\r\n4\r\n1 2 0.1\r\n3 4 0.2\r\n1 3 0.9\r\nEND\r\n";
    TempFolder t_;
    fs::path folder_;
    std::vector<std::string> names_ = {"/d/p_B01.raw", "/d/p_B02.raw", "/d/p_B05.raw", "/d/p_B07.raw"};
};

TEST_F(AutoRunWellFiles, TheWellsVariantBesideTheIndexVariant) {
    std::vector<std::string> labels;
    ASSERT_TRUE(Run(labels, false));
    EXPECT_EQ(labels, (std::vector<std::string>{"B01", "B02", "B05", "B07"}));
    EXPECT_EQ(Read("indexes.dat"), "1\tB01\r\n2\tB02\r\n3\tB05\r\n4\tB07\r\n");
    const auto pie = Lines(Read("pie.dat"));
    ASSERT_EQ(pie.size(), 5u);  // lines after the samples' are not copied
    EXPECT_EQ(pie[4], "B07 2 1 0.5 3 0.5");
    EXPECT_EQ(Read("pie_index.dat"), kPie);
    // Every line after the labels is copied.
    EXPECT_EQ(Read("dendrogram.dat"),
              "TITLE run\r\n0.5 0.9 0.5\r\n4\r\nB01\r\nB02\r\nB05\r\nB07\r\n1 2 0.1\r\n3 4 0.2\r\n1 3 0.9\r\nEND\r\n");
    EXPECT_EQ(Read("dendrogram_index.dat"), kTree);
    EXPECT_EQ(Read("dendrogram_wells.dat"), Read("dendrogram.dat"));
    EXPECT_EQ(Read("pie_wells.dat"), Read("pie.dat"));

    // "Show Sample Labels If Available" off and on again: the wells variant is back.
    const std::string wellsTree = Read("dendrogram.dat"), wellsPie = Read("pie.dat");
    EXPECT_TRUE(SwapIdentityFiles(folder_, false));
    EXPECT_EQ(Read("dendrogram.dat"), kTree);
    EXPECT_EQ(Read("pie.dat"), kPie);
    EXPECT_TRUE(SwapIdentityFiles(folder_, true));
    EXPECT_EQ(Read("dendrogram.dat"), wellsTree);
    EXPECT_EQ(Read("pie.dat"), wellsPie);

    // A second hand-over keeps the number-labelled originals.
    ASSERT_TRUE(Run(labels, false));
    EXPECT_EQ(Read("dendrogram_index.dat"), kTree);
    EXPECT_EQ(Read("pie_index.dat"), kPie);
    EXPECT_EQ(Read("dendrogram.dat"), wellsTree);
}

TEST_F(AutoRunWellFiles, LabelsReadEarlierNameTheSamplesAndNothingWithoutExtraction) {
    std::vector<std::string> labels = {"A1", "A2", "A3", "A4"};
    ASSERT_TRUE(Run(labels, true, 0));
    EXPECT_FALSE(fs::exists(folder_ / "indexes.dat"));
    EXPECT_EQ(Read("pie.dat"), kPie);
    ASSERT_TRUE(Run(labels, true));
    EXPECT_EQ(Read("indexes.dat"), "1\tA1\r\n2\tA2\r\n3\tA3\r\n4\tA4\r\n");
    EXPECT_EQ(Lines(Read("pie.dat"))[4], "A4 2 1 0.5 3 0.5");
}

// ---------------------------------------------------------------- matrix runs and the grid

TEST(AutoRunMatrix, LabelsOfAMatrixRun) {
    TempFolder t;
    // No labels file: the numbers.
    MatrixRunLabels l = ReadMatrixRunLabels(t.path(), 5, false);
    EXPECT_EQ(l.labels, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_FALSE(l.fromFile);
    EXPECT_FALSE(l.firstReading);
    EXPECT_FALSE(fs::exists(t.path() / "labels_old.dat"));
    // Seven labels: the first five, as read; only the first reading keeps a copy.
    const std::string seven = " a \r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n";
    WriteFile(t.path() / "labels.dat", seven);
    l = ReadMatrixRunLabels(t.path(), 5, false);
    EXPECT_EQ(l.labels, (std::vector<std::string>{" a ", "b", "c", "d", "e"}));
    EXPECT_TRUE(l.fromFile);
    EXPECT_TRUE(l.firstReading);
    EXPECT_EQ(ReadFile(t.path() / "labels_old.dat"), seven);
    WriteFile(t.path() / "labels.dat", "x\r\ny\r\nz\r\n");
    l = ReadMatrixRunLabels(t.path(), 5, false);
    EXPECT_EQ(l.labels, (std::vector<std::string>{"x", "y", "z", "", ""}));
    EXPECT_FALSE(l.firstReading);
    EXPECT_EQ(ReadFile(t.path() / "labels_old.dat"), seven);
    // The multi-set window trims.
    EXPECT_EQ(ReadMatrixRunLabels(t.path(), 1, true).labels.front(), "x");
}

TEST(AutoRunMatrix, OnlyTheFirstReadingLabelsTheIndexFiles) {
    TempFolder t;
    const std::string tree = "0.5 0.9 0.5\r\n3\r\n1\r\n2\r\n3\r\n1 2 0.1\r\n1 3 0.9\r\n";
    WriteFile(t.path() / "dendrogram.dat", tree);
    WriteFile(t.path() / "labels.dat", "m1\r\nm2\r\nm3\r\n");
    // As the window loads a matrix run: labels read, and on the first reading the index files.
    auto load = [&] {
        MatrixRunLabels l = ReadMatrixRunLabels(t.path(), 3, false);
        if (l.firstReading) {
            WellLabelSettings s;
            s.rules = WellLabelRules::AutoRun;
            bool fromFile = l.fromFile;
            EXPECT_TRUE(WriteWellIndexFiles({t.path(), {}, 3}, s, l.labels, fromFile));
        }
        return l;
    };
    EXPECT_TRUE(load().firstReading);
    EXPECT_EQ(ReadFile(t.path() / "indexes.dat"), "1\tm1\r\n2\tm2\r\n3\tm3\r\n");
    EXPECT_EQ(Lines(ReadFile(t.path() / "dendrogram.dat"))[2], "m1");
    EXPECT_EQ(ReadFile(t.path() / "dendrogram_index.dat"), tree);
    // Opened again: the labels are read, nothing is rewritten.
    fs::remove(t.path() / "indexes.dat");
    const MatrixRunLabels again = load();
    EXPECT_FALSE(again.firstReading);
    EXPECT_EQ(again.labels, (std::vector<std::string>{"m1", "m2", "m3"}));
    EXPECT_FALSE(fs::exists(t.path() / "indexes.dat"));
}

TEST(AutoRunMatrix, GridNamesAndWidths) {
    // Labels of a matrix run, two missing: those rows are named by their numbers.
    EXPECT_EQ(GridHeader({}, {"x", "y", "z", "", ""}, 5),
              (std::vector<std::string>{"Rank:", "x", "y", "z", "4", "5"}));
    // Once every row is in, the names and values are 1300 twips wide, the hidden last column 0.
    EXPECT_EQ(ResultsGridWidths(14895, 3, 3), (std::vector<int>{1300, 1300, 1300, 1300, 0}));
}

TEST(AutoRunMatrix, GridNumbersInTheirShortestRegionalForm) {
    const std::pair<float, const char*> cases[] = {
        {0.5f, "0.5"}, {1.0f, "1"}, {0.25f, "0.25"}, {0.1234567f, "0.1234567"}, {-0.75f, "-0.75"}, {0.0f, "0"}};
    SetSystemDecimalSeparator(".");
    for (const auto& [v, text] : cases) EXPECT_EQ(FormatGridValue(v, GridNumberForm::General), text);
    SetSystemDecimalSeparator(",");
    EXPECT_EQ(FormatGridValue(0.5f, GridNumberForm::General), "0,5");
    SetSystemDecimalSeparator(".");
    EXPECT_EQ(FormatGridValue(0.5f), "0.500");
}

TEST(AutoRunMatrix, GridValuesAgreeWithNumpy) {
    if (!fs::exists("/usr/bin/python3") || std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 with numpy is missing";
    TempFolder t;
    std::mt19937 rng(57);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::ostringstream text;
    const int n = 25;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) text << (r == c ? 1.0f : u(rng)) << (c + 1 < n ? "," : "\r\n");
    WriteFile(t.path() / "correlations.txt", text.str());
    EXPECT_EQ(CountMatrixRows(t.path() / "correlations.txt"), n);
    const std::string out = (t.path() / "np.txt").string();
    const std::string cmd = "/usr/bin/python3 -c \"import numpy as np; m=np.loadtxt('" +
                            (t.path() / "correlations.txt").string() + "', delimiter=','); np.savetxt('" + out +
                            "', m.reshape(-1), fmt='%.9g')\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    CorrelationMatrix m;
    ASSERT_EQ(ReadSquareMatrix(t.path() / "correlations.txt", n, m), MatrixReadStatus::Ok);
    std::ifstream in(out);
    SetSystemDecimalSeparator(".");
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double v = 0;
            ASSERT_TRUE(in >> v);
            EXPECT_EQ(m.at(r, c), static_cast<float>(v)) << r << "," << c;
            // The cell's text reads back to the very value.
            EXPECT_EQ(std::stof(FormatGridValue(m.at(r, c), GridNumberForm::General)), m.at(r, c)) << r << "," << c;
        }
}

// ---------------------------------------------------------------- the listing and its export

TEST(AutoRunListing, LevelNumbersHeadingsAndExport) {
    const GroupLists groups = {{1, 12}, {3}};
    auto name = [](std::int32_t m) { return "s" + std::to_string(m); };
    EXPECT_EQ(GroupListing(0.25f, groups, name).text,
              "The current clusters at cut-level 0.750:\r\n\r\nGroup A:\r\nSample #    1:\ts1. \r\n"
              "Sample #   12:\ts12. \r\n\nGroup B:\r\nSample #    3:\ts3. \r\n\n");
    // The colon stands in one column whatever the number's width.
    const std::string text = GroupListing(0.5f, {{7, 42, 305, 1200}}, name).text;
    std::vector<std::size_t> colons;
    for (const std::string& line : Lines(text))
        if (line.rfind("Sample # ", 0) == 0) colons.push_back(line.find(':'));
    EXPECT_EQ(colons, (std::vector<std::size_t>{13, 13, 13, 13}));
    // Groups after the 26th.
    GroupLists many;
    for (int g = 1; g <= 80; ++g) many.push_back({g});
    const std::string all = GroupListing(0.5f, many, name).text;
    for (const char* heading : {"Group Z:\r\n", "Group A1:\r\n", "Group Z1:\r\n", "Group A2:\r\n", "Group B3:\r\n"})
        EXPECT_NE(all.find(heading), std::string::npos) << heading;
    EXPECT_EQ(ClusterListingMessage(all), "List of sample groups has been added to the logfile.");
    EXPECT_EQ(ClusterListingMessage(""), "List of sample groups has been added to the logfile.");
    EXPECT_EQ(ClusterListingMessage(std::string(1023, 'x')), std::string(1023, 'x'));
    EXPECT_EQ(ClusterListingMessage(std::string(1024, 'x')), "List of sample groups has been added to the logfile.");
    // The export names a member by its well identifier when it has one.
    const std::vector<std::string> files = {"", "x_B007_0012.raw", "plain.raw", "one_B03.raw"};
    EXPECT_EQ(GroupExportText({{1, 3}, {2}}, [&](std::int32_t m) { return files[static_cast<std::size_t>(m)]; },
                              AutoRunClusterFileRules(3).wellCode),
              "B0012\t1\r\none_B03.raw\t1\r\nplain.raw\t2\r\n");
}

// ---------------------------------------------------------------- sample texts

TEST(AutoRunSampleText, GapsByNameLengthAndSeparatorsByFormat) {
    const std::vector<SampleInfoEntry> fields = {
        {"pH", "7", ""}, {"Operators", "", "x"}, {"Temperature12345", "25", "C"}, {"Crystallisation day", "3", "d"}};
    EXPECT_EQ(SampleInfoText(fields, 0),
              "pH:\t\t7 \nTemperature12345:\t25 C\nCrystallisation day: 3 d\n");
    EXPECT_EQ(SampleInfoText(fields, 1), "pH:\t\t7 ,Temperature12345:\t25 C,Crystallisation day: 3 d,");
    EXPECT_EQ(SampleInfoText(fields, 2), "pH:\t\t7 Temperature12345:\t25 CCrystallisation day: 3 d");
    EXPECT_EQ(SampleInfoText({{"pH", "", ""}}, 1), "");
}

}  // namespace
}  // namespace trov::app
