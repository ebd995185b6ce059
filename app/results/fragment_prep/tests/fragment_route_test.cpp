// A ConQuest result prepared through a recording front end: the copies into the output folder,
// the CIF walk, the symmetry mapping's answers and what each leaves behind.

#include <fstream>

#include "fragment_prep_test_support.h"

namespace trov::app::test {
namespace {

class FragmentRoute : public PrepTest {
protected:
    void SetUp() override {
        PrepTest::SetUp();
        WriteFile(in_ / "X.cor", "X cor\n");
        WriteFile(in_ / "X.fgd", "X fgd\n");
        WriteFile(in_ / "X.cqs", "X cqs\n");
        Record();
    }
    std::int16_t Prepare(const std::string& name, bool count = false) {
        return PrepareFragmentRun((in_ / name).string(), Out(), count);
    }
    std::string Log() const { return ReadFile(out_ / "TROVlog.txt"); }
    std::string ErrorLog() const { return ReadFile(out_ / "errorlog.txt"); }
};

TEST_F(FragmentRoute, AResultIsCopiedMappedAndItsTableBecomesTheMatrix) {
    for (const char* input : {"X.cor", "X.fgd"}) {
        SCOPED_TRACE(input);
        for (const char* f : {"search.cor", "search.fgd", "search.cqs", "search_original.cor", "search_selected.cor"})
            fs::remove(out_ / f);
        record_.symMapCalls.clear();
        EXPECT_EQ(Prepare(input, true), 4);
        EXPECT_EQ(ReadFile(out_ / "search.fgd"), "X fgd\n");
        EXPECT_EQ(ReadFile(out_ / "search.cqs"), "X cqs\n");
        EXPECT_FALSE(fs::exists(out_ / "search.cor"));
        EXPECT_EQ(ReadFile(out_ / "search_original.cor"), "X cor\n");
        EXPECT_EQ(Program().FragmentGeometryPath, Out() + "search.fgd");
        EXPECT_EQ(Program().FragmentCoordinatesPath, Out() + "search_selected.cor");
        ASSERT_EQ(record_.symMapCalls.size(), 1u);
        const std::string log = RunLogFile();
        EXPECT_EQ(record_.symMapCalls[0],
                  (std::vector<std::string>{Out() + "search.fgd", Out() + "search.cor", Out() + "search_selected.fgd",
                                            Out() + "search_selected.cor", Out() + "processed.dat", log, "0", "1",
                                            Out() + "pre_processing_log.txt", "1"}));
        EXPECT_EQ(ReadFile(out_ / "processed.dat"), record_.tableText);
        EXPECT_EQ(MatrixLines(), (std::vector<std::string>{"1", "2", "0", "Parameter Values for Query: 1",
                                                           "refcode\tD1\tD2", "AAA\t1.5\t2.5", "BBB\t1.6\t2.4"}));
    }
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_EQ(record_.chooserCalls, 0);
    // An unattended run keeps the library's dialogs away.
    Program().UnattendedRun = true;
    Prepare("X.cor");
    EXPECT_EQ(record_.setUps, (std::vector<bool>{true, true, false}));
}

TEST_F(FragmentRoute, TheSettingsReachTheMapping) {
    Prefs().ClusterVerbose = true;
    Prefs().DBTshowAdvancedSymmetryGUI = 1;
    Prefs().DBTcalculationMode = 3;
    Prepare("X.cor");
    ASSERT_EQ(record_.symMapCalls.size(), 1u);
    EXPECT_EQ(record_.symMapCalls[0][6], "1");
    EXPECT_EQ(record_.symMapCalls[0][7], "0");
    EXPECT_EQ(record_.symMapCalls[0][9], "3");
}

TEST_F(FragmentRoute, AChosenQueryFileOfAnotherNameBecomesTheSearchQuery) {
    WriteFile(in_ / "other.cqs", "other\n");
    Program().QueryFileLocation = (in_ / "other.cqs").string();
    EXPECT_EQ(Prepare("X.cor"), 0);
    EXPECT_EQ(ReadFile(out_ / "search.cqs"), "other\n");
}

TEST_F(FragmentRoute, AMappingWithoutSelectedFragmentsGoesOnWithTheOriginals) {
    record_.writeSelected = false;
    EXPECT_EQ(Prepare("X.cor"), 0);
    EXPECT_EQ(ReadFile(out_ / "search.cor"), "X cor\n");
    EXPECT_EQ(Program().FragmentCoordinatesPath, Out() + "search.cor");
    EXPECT_NE(Log().find(kNoSelectedCorWarning), std::string::npos);
    EXPECT_NE(ErrorLog().find(kNoSelectedCorWarning), std::string::npos);
    EXPECT_TRUE(fs::exists(out_ / "generate_matrix.dat"));
}

TEST_F(FragmentRoute, NoParameterTableEndsTheRun) {
    record_.writeTable = false;
    EXPECT_EQ(Prepare("X.cor"), 1);
    EXPECT_NE(Log().find(kNoParameterTableWarning), std::string::npos);
    EXPECT_NE(ErrorLog().find(kNoParameterTableWarning), std::string::npos);
    EXPECT_FALSE(fs::exists(out_ / "generate_matrix.dat"));
    EXPECT_TRUE(prompter_->messages().empty());
}

TEST_F(FragmentRoute, AnUnreadableCorFileIsToldOnceAndLeavesNoMatrix) {
    record_.symMapResult = 2;
    EXPECT_EQ(Prepare("X.cor", true), 1);
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0], std::string(kCorParseError));
    EXPECT_NE(Log().find(kCorParseError), std::string::npos);
    EXPECT_NE(ErrorLog().find(kCorParseError), std::string::npos);
    EXPECT_FALSE(fs::exists(out_ / "generate_matrix.dat"));
    EXPECT_FALSE(fs::exists(out_ / "correlations.txt"));
}

TEST_F(FragmentRoute, AFailedMappingGivesMinusOneWithoutAMessage) {
    record_.symMapResult = 1;
    EXPECT_EQ(Prepare("X.cor", true), -1);
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_FALSE(fs::exists(out_ / "generate_matrix.dat"));
}

TEST_F(FragmentRoute, TheCifWalkEndsAtTheFirstNameThatIsNoCif) {
    Program().IncludeCIFs = 1;
    record_.chosen = {(in_ / "a.cif").string(), (in_ / "B.CIF").string(), (in_ / "c.cif").string()};
    WriteFile(RunLogFile() + "lut.dat", "old map\n");
    EXPECT_EQ(Prepare("X.cor"), 0);
    EXPECT_EQ(record_.chooserCalls, 1);
    ASSERT_EQ(record_.cifCalls.size(), 1u);
    EXPECT_EQ(record_.cifCalls[0], (std::vector<std::string>{Out() + "search.fgd", Out() + "search.cor",
                                                             (in_ / "a.cif").string(), RunLogFile(), "1"}));
    // The map of an earlier run is gone before the first CIF.
    EXPECT_EQ(record_.lookupBeforeCif, std::vector<bool>{false});
    EXPECT_EQ(record_.symMapCalls.size(), 1u);
}

TEST_F(FragmentRoute, ACancelledChoiceImportsNothingAndTheMappingRuns) {
    Program().IncludeCIFs = 1;
    record_.chosen = {""};
    EXPECT_EQ(Prepare("X.cor"), 0);
    EXPECT_TRUE(record_.cifCalls.empty());
    EXPECT_EQ(record_.symMapCalls.size(), 1u);
}

// What the walk did not add is told on screen and in both logs, from the first CIF file it did not
// add: a cancelled choice, a failing CIF file with one or two after it, or none left out.
TEST_F(FragmentRoute, TheCifFilesLeftOutAreTold) {
    Program().IncludeCIFs = 1;
    const std::string a = (in_ / "a.cif").string(), b = (in_ / "b.cif").string(), c = (in_ / "c.cif").string();
    struct Case {
        std::vector<std::string> chosen;
        std::int32_t cifResult;
        std::string told;  // empty: nothing
    };
    const std::vector<Case> cases{
        {{""}, 0, "No CIF file was chosen, so no structure of a CIF file is included in the run."},
        {{a, b}, 1, "The structure of " + a + " was left out of the run, and so was that of the CIF file after it: " + b + "."},
        {{a, b, c}, 1, "The structure of " + a + " was left out of the run, and so were those of the CIF files after it: " +
                           b + ", " + c + "."},
        {{a}, 1, "The structure of " + a + " was left out of the run."},
        {{a, b}, 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.told);
        record_ = FrontEndRecord{};
        record_.chosen = k.chosen;
        record_.cifResult = k.cifResult;
        const std::size_t before = prompter_->messages().size();
        EXPECT_EQ(Prepare("X.cor"), 0);
        EXPECT_EQ(record_.symMapCalls.size(), 1u);
        const std::vector<std::string> messages = prompter_->messages();
        const std::vector<std::string> told(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end());
        if (k.told.empty()) {
            EXPECT_TRUE(told.empty());
            continue;
        }
        EXPECT_EQ(told, std::vector<std::string>{k.told});
        EXPECT_NE(ReadFile(out_ / "TROVlog.txt").find(k.told), std::string::npos);
        EXPECT_NE(ReadFile(out_ / "errorlog.txt").find(k.told), std::string::npos);
    }
}

// A CIF of several data blocks: each block of atom sites is a structure read on its own, its map
// asked anew unless all CIFs share one atom order; a block without atom sites is named in the run
// log and left out. A structure left out for a fault of its own (the reader's box said why) lets
// the walk go on; one that fails otherwise ends it, and the structures after it in its file and
// the files after it are told as left out.
TEST_F(FragmentRoute, EachDataBlockOfACifIsAStructureOfItsOwn) {
    Program().IncludeCIFs = 1;
    const std::string sites = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                              "C1 0 0 0\nC2 0.1 0 0\nO1 0.2 0 0\nO2 0 0.2 0\n";
    const std::string two = (in_ / "two.cif").string(), a = (in_ / "a.cif").string();
    WriteFile(two, "data_global\n_publ_section_title 'Two'\ndata_b1\n_cell_length_a 5\n" + sites +
                       "data_b2\n_cell_length_a 6\n" + sites);
    struct Case {
        std::vector<std::int32_t> results;
        std::size_t calls;
        std::string told;  // empty: nothing
    };
    const std::vector<Case> cases{
        {{0, 0, 0}, 3, ""},
        {{2, 0, 0}, 3, ""},
        {{0, 1}, 2, "The structure of " + two + " (data_b2) was left out of the run, and so was that of the CIF file after it: " + a + "."},
        {{1}, 1, "The structure of " + two + " (data_b1) was left out of the run, and so was the structure after it in that file: " +
                     two + " (data_b2); so was that of the CIF file after it: " + a + "."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.calls);
        record_ = FrontEndRecord{};
        record_.chosen = {two, a};
        record_.cifResults = k.results;
        const std::size_t before = prompter_->messages().size();
        EXPECT_EQ(Prepare("X.cor"), 0);
        std::vector<std::string> blocks{"b1", "b2", ""};
        blocks.resize(k.calls);
        EXPECT_EQ(record_.cifBlocks, blocks);
        EXPECT_EQ(record_.lookupBeforeCif, std::vector<bool>(k.calls, false)) << "each structure is mapped anew";
        const std::vector<std::string> messages = prompter_->messages();
        const std::vector<std::string> told(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end());
        EXPECT_EQ(told, k.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.told});
        EXPECT_NE(Log().find("The data block data_global of " + two + " holds no atom sites"), std::string::npos) << Log();
    }
    record_ = FrontEndRecord{};
    record_.chosen = {two};
    Program().CIFsTheSame = 1;
    EXPECT_EQ(Prepare("X.cor"), 0);
    EXPECT_EQ(record_.lookupBeforeCif, (std::vector<bool>{false, true}));
}

// Blocks are taken by their places in the file whatever their names: two CIFs joined into one
// (both blocks "data_I") are two structures, each asked for by its place and told apart by it, and
// so is a block named only "data_". (Before, the name chose: the first data_I twice, and for
// "data_" the file's first block.)
TEST_F(FragmentRoute, EachDataBlockIsTakenByItsPlaceWhateverItsName) {
    Program().IncludeCIFs = 1;
    const std::string sites = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                              "C1 0 0 0\nC2 0.1 0 0\nO1 0.2 0 0\nO2 0 0.2 0\n";
    const std::string joined = (in_ / "ab.cif").string(), unnamed = (in_ / "u.cif").string();
    WriteFile(joined, "data_I\n_cell_length_a 5\n" + sites + "\ndata_I\n_cell_length_a 6\n" + sites);
    WriteFile(unnamed, "data_A\n_cell_length_a 5\n" + sites + "data_\n_cell_length_a 6\n" + sites);
    record_.chosen = {joined, unnamed};
    record_.cifResults = {0, 1};
    EXPECT_EQ(Prepare("X.cor"), 0);
    EXPECT_EQ(record_.cifBlocks, (std::vector<std::string>{"I", "I"}));
    EXPECT_EQ(record_.cifPlaces, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(prompter_->messages().back(),
              "The structure of " + joined + " (data_I, block 2) was left out of the run, and so was that of the CIF "
              "file after it: " + unnamed + ".");
    record_ = FrontEndRecord{};
    record_.chosen = {unnamed, joined};
    record_.cifResults = {0, 1};
    EXPECT_EQ(Prepare("X.cor"), 0);
    EXPECT_EQ(record_.cifBlocks, (std::vector<std::string>{"A", ""}));
    EXPECT_EQ(record_.cifPlaces, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(prompter_->messages().back(),
              "The structure of " + unnamed + " (data_, block 2) was left out of the run, and so was that of the CIF "
              "file after it: " + joined + ".");
}

// A search of more hits than the edition takes is refused before anything is mapped, in hits,
// and so is one that the structures of CIF files take past it.
TEST_F(FragmentRoute, ASearchPastTheLimitIsRefusedInHitsBeforeTheMapping) {
    std::string blocks;
    for (int k = 1; k <= 4000; ++k) blocks += "HIT" + std::to_string(10000 + k).substr(1) + " **FRAG**        1\n";
    WriteFile(in_ / "X.cor", blocks);
    EXPECT_EQ(Prepare("X.cor"), 0);
    EXPECT_EQ(record_.symMapCalls.size(), 1u);
    WriteFile(in_ / "X.cor", blocks + "HIT4001 **FRAG**        1\n");
    EXPECT_EQ(Prepare("X.cor"), 1);
    EXPECT_EQ(record_.symMapCalls.size(), 1u);
    EXPECT_EQ(PreparationRefusal(), "Error: the search holds 4001 hits, but dTROV can only handle 4000 hits (the "
                                    "structures of CIF files joined to the search count as hits).");
    // A structure of a CIF file appended past the limit.
    WriteFile(in_ / "X.cor", blocks);
    Program().IncludeCIFs = 1;
    record_.chosen = {(in_ / "a.cif").string()};
    FragmentFrontEnd appending = SetFragmentFrontEnd({});
    FragmentFrontEnd withBlock = appending;
    withBlock.cifIn = [&appending](const std::string& fgd, const std::string& cor, const std::string& cif,
                                   const std::string& log, std::int32_t number, const std::string& block,
                                   std::int32_t place) {
        std::ofstream(cor, std::ios::app) << "a       **FRAG**        1\n";
        return appending.cifIn(fgd, cor, cif, log, number, block, place);
    };
    SetFragmentFrontEnd(withBlock);
    EXPECT_EQ(Prepare("X.cor"), 1);
    EXPECT_EQ(record_.cifCalls.size(), 1u);
    EXPECT_EQ(record_.symMapCalls.size(), 1u);
    EXPECT_NE(PreparationRefusal().find("holds 4001 hits"), std::string::npos) << PreparationRefusal();
}

TEST_F(FragmentRoute, TheLookUpFileIsKeptOnlyForCifsOfOneAtomOrder) {
    Program().IncludeCIFs = 1;
    record_.chosen = {(in_ / "a.cif").string(), (in_ / "b.cif").string(), (in_ / "c.cif").string()};
    EXPECT_EQ(Prepare("X.cor"), 0);
    EXPECT_EQ(record_.lookupBeforeCif, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(fs::exists(RunLogFile() + "lut.dat"));

    record_ = FrontEndRecord{};
    record_.chosen = {(in_ / "a.cif").string(), (in_ / "b.cif").string(), (in_ / "c.cif").string()};
    Program().CIFsTheSame = 1;
    EXPECT_EQ(Prepare("X.cor"), 0);
    EXPECT_EQ(record_.lookupBeforeCif, (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(fs::exists(RunLogFile() + "lut.dat"));

    // A failing CIF ends the walk; the mapping still runs.
    record_ = FrontEndRecord{};
    record_.chosen = {(in_ / "a.cif").string(), (in_ / "b.cif").string()};
    record_.cifResult = 1;
    EXPECT_EQ(Prepare("X.cor"), 0);
    EXPECT_EQ(record_.cifCalls.size(), 1u);
    EXPECT_EQ(record_.symMapCalls.size(), 1u);
}

TEST_F(FragmentRoute, ACopyOntoItselfIsSkipped) {
    WriteFile(out_ / "search.fgd", "own fgd\n");
    WriteFile(out_ / "search.cor", "own cor\n");
    EXPECT_EQ(PrepareFragmentRun((out_ / "search.fgd").string(), Out(), false), 0);
    EXPECT_EQ(ReadFile(out_ / "search.fgd"), "own fgd\n");
    EXPECT_EQ(ReadFile(out_ / "search_original.cor"), "own cor\n");
}

}  // namespace
}  // namespace trov::app::test
