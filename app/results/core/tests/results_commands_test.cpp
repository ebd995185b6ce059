// The results windows' commands without a window: the data file of a selection and the re-run
// folder, the typed cut level, the coloured regression plot, the undo of dendrogram changes
// and the identity swap, the listing of the most representative members, and re-clustering
// over stand-in cluster programs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <sstream>

#include "app/core/helpers.h"
#include "app/core/tests/core_test_support.h"
#include "app/results/core/choosers.h"
#include "app/results/core/dendrogram_undo.h"
#include "app/results/core/linear_plot.h"
#include "app/results/core/mrp_listing.h"
#include "app/results/core/recluster.h"
#include "app/results/core/selection_rerun.h"
#include "app/results/core/structure_commands.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Splits at LF and drops one CR before it, so files with either line end compare alike. A line end
// at the very end adds no empty last element, while a blank line within the text is kept:
// "a\r\n\r\nb" gives "a", "" and "b". Tests that care about the CR itself compare the raw text
// from Read.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class Commands : public CoreTest {
protected:
    fs::path folder() const { return Home(); }
    std::string Read(const std::string& name) const { return ReadFile(folder() / name); }
    void Write(const std::string& name, const std::string& text) const { WriteFile(folder() / name, text); }
    bool Has(const std::string& name) const { return fs::exists(folder() / name); }
};

// ---------------------------------------------------------------- the selection's data file

const char* kMatrix =
    "1\n1.0\n0\nquery fragment\nRefcode P1 P2 P3\n"
    "ABC\t1.000\t2.000\t3.000\n"
    "AB\t4.000\t5.000\t6.000\n"
    "S3\t7.000\t8.000\t9.000\n"
    "S4 1 2\n"  // 6 characters: never written
    "S5\t1.500\t2.500\t3.500\n"
    "S6\t4.500\t5.500\t6.500\n"
    "S7\t7.500\t8.500\t9.500\n";

TEST_F(Commands, ASelectionTakesTheRowsWhoseLabelEqualsItsMarkers) {
    Write("generate_matrix.dat", kMatrix);
    struct Case {
        // One marker for each object; an empty one means that the object is not selected.
        std::vector<std::string> markers;
        std::vector<std::string> firstFields;
    };
    const Case cases[] = {
        // "AB" is not taken by "ABC"'s row, which comes first.
        {{"", "AB", "", "", "", "", ""}, {"AB"}},
        {{"ABC", "", "", "", "", "", ""}, {"ABC"}},
        // A short row is not taken; an unknown marker is left out.
        {{"", "", "S3", "S4", "X9", "", ""}, {"S3"}},
        // Object order, not file order; markers past numObjects are ignored.
        {{"S7", "", "AB", "", "", "", ""}, {"S7", "AB"}},
        // A grid click's "0" matches only a row labelled "0".
        {{"0", "0", "S5", "0", "0", "0", "0"}, {"S5"}},
        // Labels as a pick takes them from "labels.dat", padded with blanks to 24 columns.
        {{"ABC                     ", "", "S3                      ", "", "S5                      ", "", ""},
         {"ABC", "S3", "S5"}},
    };
    for (const Case& c : cases) {
        // The header returned starts after the first three lines of the file, so it holds the
        // title line and the column names. A file can be searched again for each case because
        // selecting does not change it.
        const auto s = SelectMatrixRows(folder() / "generate_matrix.dat", c.markers, 7);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->header, (std::vector<std::string>{"query fragment", "Refcode P1 P2 P3"}));
        std::vector<std::string> first;
        // The label is what stands before the first tab; a row without a tab would be taken whole.
        for (const std::string& row : s->rows) first.push_back(row.substr(0, row.find('\t')));
        EXPECT_EQ(first, c.firstFields) << c.markers[0] << c.markers[1];
    }
    // Only the first numObjects data rows are searched.
    const auto few = SelectMatrixRows(folder() / "generate_matrix.dat", {"S7", "", ""}, 3);
    ASSERT_TRUE(few);
    // "S7" is the seventh data row and the limit is 3, so it is not found. The result still
    // exists, with its header and no rows.
    EXPECT_TRUE(few->rows.empty());
    // A file that cannot be read gives no result at all, which a caller can tell from a selection
    // that matched nothing.
    EXPECT_FALSE(SelectMatrixRows(folder() / "missing.dat", {"AB"}, 1));
}

TEST_F(Commands, TheSelectionFileHoldsTheHeaderAndTheTrimmedRows) {
    // Blanks stand around the title, the names and the first row to show that both ends are
    // trimmed, while the tabs between the values stay.
    Write("generate_matrix.dat", "1\n1\n0\n  query fragment  \nRefcode P1 P2 P3   \n  S1\t1.000\t2.000\t3.000  \nS2\t4.000\t5.000\t6.000\n");
    const auto s = SelectMatrixRows(folder() / "generate_matrix.dat", {"S1", "S2"}, 2);
    ASSERT_TRUE(s);
    ASSERT_TRUE(WriteSelectedSamples(folder() / kSelectedSamplesFile, *s));
    // Compared as raw text, because the file is written with CR LF although the matrix it was
    // taken from has plain LF.
    EXPECT_EQ(Read(kSelectedSamplesFile),
              "query fragment\r\nRefcode P1 P2 P3\r\nS1\t1.000\t2.000\t3.000\r\nS2\t4.000\t5.000\t6.000\r\n");
}

TEST_F(Commands, AWeightedMatrixKeepsItsWeightsAndNamesRows) {
    Write("generate_matrix.dat",
          "1\n1\n1\n1.0 2.0 1.0\nquery fragment\nRefcode P1 P2 P3\nS1\t1.000\t2.000\t3.000\nS2\t4.000\t5.000\t6.000\n");
    const auto s = SelectMatrixRows(folder() / "generate_matrix.dat", {"S1", "S2"}, 2);
    ASSERT_TRUE(s);
    // The third line of the file is 1 here, which announces a line of weights after it. That line
    // joins the header, making three lines instead of two, and the data rows begin one line later.
    EXPECT_EQ(s->header, (std::vector<std::string>{"1.0 2.0 1.0", "query fragment", "Refcode P1 P2 P3"}));
    EXPECT_EQ(s->rows.size(), 2u);
}

TEST_F(Commands, TheCurrentFolderIsRecognisedHoweverSpelt) {
    const fs::path out = folder() / "run";
    fs::create_directories(out / "sub");
    fs::create_symlink(out, folder() / "link");
    // The current folder is held with a final separator, so comparing the texts alone would
    // already fail for the first spelling below.
    const std::string current = out.string() + "/";
    EXPECT_TRUE(SameFolder(out.string(), current));
    EXPECT_TRUE(SameFolder(out.string() + "//", current));
    // The dots, the doubled separator and the symbolic link are resolved before comparing, so all
    // these spellings lead to the same folder.
    EXPECT_TRUE(SameFolder((out / "sub" / "..").string(), current));
    EXPECT_TRUE(SameFolder((folder() / "link").string() + "/", current));
    EXPECT_FALSE(SameFolder((out / "sub").string(), current));
    // This folder does not exist at this point; the comparison answers false for it instead of
    // failing.
    EXPECT_FALSE(SameFolder((out / "Rerun_SelectedSamples").string(), current));
    // The name is appended directly, which relies on the current folder ending in a separator.
    EXPECT_EQ(DefaultRerunFolder(current), current + "Rerun_SelectedSamples");
}

// What a run's folder holds says what of it the fragment viewer can show and whether it can be
// re-run on a selection: a run on a ConQuest result leaves its fragment definition (a re-run of
// one its copies), a run on a table its data matrix, a run on a correlation matrix neither.
TEST_F(Commands, ATableOrMatrixRunHasNoFragmentsAndAMatrixRunNoRowsForASelection) {
    const std::string table = "Sorry, this run has no fragments to show: it clustered the rows of a numeric table, "
                              "not the fragments of a ConQuest search (COR and FGD files).";
    const std::string matrix = "Sorry, this run has no fragments to show: it clustered a correlation matrix, not the "
                               "fragments of a ConQuest search (COR and FGD files).";
    const std::string noRows =
        "Sorry, a run on a correlation matrix cannot be re-run on selected samples: the re-run clusters the selected "
        "samples' rows of raw data (generate_matrix.dat), and this run has only their correlations.";
    const std::string patterns =
        "Sorry, this is a run on patterns (as trov_classify makes them): this window re-runs only the rows of a table "
        "on selected samples. The window of the run's archive re-runs it: open the archive (trov FILE.ptrovarchive; "
        "trov_classify writes one with the setting MTsaveArchive=1), select the patterns and choose Tools > Re-Run "
        "Analysis... > Using Only Currently Selected Patterns...";
    struct Case {
        const char* run;
        std::vector<std::string> files;
        // An empty text means that nothing stands in the way: the fragments can be shown, or the
        // selection re-run.
        std::string noFragments;
        std::string noSelection;
    };
    // A fragment definition file allows the viewer, and "generate_matrix.dat" allows the re-run.
    // Without a fragment file, the data matrix also decides the wording: a run that has it is
    // called a table, one without it a correlation matrix. The pattern run has neither, so it gets
    // the matrix text for the fragments, but its own text for the selection.
    const Case cases[] = {
        {"ConQuest result", {"search.fgd", "search_selected.fgd", "search_selected.cor", "generate_matrix.dat"}, "", ""},
        {"re-run of a ConQuest result", {"search_selected.fgd", "search_selected.cor", "generate_matrix.dat"}, "", ""},
        {"numeric table", {"generate_matrix.dat", "correlations.txt", "labels.dat"}, table, ""},
        {"correlation matrix", {"correlations.txt", "labels.dat"}, matrix, noRows},
        // A folder named like a fragment file is no fragment definition.
        {"correlation matrix beside a folder", {"correlations.txt", "search.fgd/"}, matrix, noRows},
        {"pattern run", {"correlations.txt", "SampleDatabase_PXRD.PAR", "results.ptrov"}, matrix, patterns},
        // A folder named like a sample database is none.
        {"correlation matrix beside a database folder", {"correlations.txt", "old.par/"}, matrix, noRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        // Each case has a folder of its own, so the files of one run cannot answer for another.
        const fs::path run = folder() / c.run;
        fs::create_directories(run);
        for (const std::string& file : c.files) {
            // A final slash in the list asks for a folder of that name instead of a file.
            if (file.back() == '/') fs::create_directories(run / file);
            else WriteFile(run / file, "1\n");
        }
        EXPECT_EQ(NoFragmentsToShow(run), c.noFragments);
        EXPECT_EQ(SelectionRerunRefusal(run), c.noSelection);
        // The folder as a results window holds it, with its separator.
        EXPECT_EQ(NoFragmentsToShow(run.string() + "/"), c.noFragments);
    }
}

// ---------------------------------------------------------------- the cut level

TEST_F(Commands, TheTypedCutLevel) {
    EXPECT_FLOAT_EQ(ShownCutLevel(0.55f), 0.45f);
    // The level shown is 1 minus the stored cut, rounded to three decimals: 1 - 0.12345 = 0.87655
    // becomes 0.877.
    EXPECT_FLOAT_EQ(ShownCutLevel(0.12345f), 0.877f);
    EXPECT_EQ(CutLevelText(ShownCutLevel(0.55f)), "0.45");
    // Trailing zeros are dropped together with the point, so whole levels read "1" and "0".
    EXPECT_EQ(CutLevelText(ShownCutLevel(0.0f)), "1");
    EXPECT_EQ(CutLevelText(ShownCutLevel(0.12345f)), "0.877");
    EXPECT_EQ(CutLevelText(ShownCutLevel(1.0f)), "0");
    using A = CutLevelAnswer::Action;
    struct Case {
        std::optional<std::string> typed;
        A action;
        float cut;
    };
    // The typed level is turned back into a cut by 1 - level: "1.05" gives -0.05, and blanks
    // around a number are allowed. A number out of range is refused; 1.05 still passes and 1.1
    // does not. Cancel, an empty text, text that is not wholly a number, and the level already
    // shown, 0.45, all do nothing.
    const Case cases[] = {
        {"1", A::Redraw, 0.0f},      {"1.05", A::Redraw, -0.05f}, {" 0.3 ", A::Redraw, 0.7f},
        {"0", A::Refuse, 0},         {"1.1", A::Refuse, 0},        {"-0.2", A::Refuse, 0},
        {"0.45", A::Nothing, 0},     {"text", A::Nothing, 0},      {"", A::Nothing, 0},
        {std::nullopt, A::Nothing, 0}, {"0.5x", A::Nothing, 0},
    };
    for (const Case& c : cases) {
        const CutLevelAnswer a = AnswerCutLevel(0.45f, c.typed);
        EXPECT_EQ(a.action, c.action) << c.typed.value_or("<Cancel>");
        // The cut is checked for a redraw alone, since the other two answers have no cut to give.
        // The comparison allows for the rounding of 1 - 0.3 in single precision.
        if (c.action == A::Redraw) {
            EXPECT_NEAR(a.cut, c.cut, 1e-6) << *c.typed;
        }
    }
}

// ---------------------------------------------------------------- the coloured regression plot

const char* kPlot =
    "TITLE Plot of P3 against P7\nP7 P3\n   0.10000   0.90000   \n   0.01000   0.02000   0.95000\n    3\n"
    "   0.12000   0.34000         1     FRAG01      \n"
    "   0.22000   0.44000         2     FRAG02\n"
    "   0.32000   0.54000         3     FRAG03\n";

TEST_F(Commands, PointsTakeTheGroupsOfThePieFilesSampleLines) {
    Write("linear_plot.dat", kPlot);
    Write("labels_old.dat", "x\n");
    // The group is the third field of a sample line, so FRAG01 gets 2. Blank lines and the
    // KEYTABLE lines are skipped wherever they stand, and blanks before a name do not matter.
    Write("pseudo_pie.dat", "KEYTABLE 3\n\nFRAG01 1 2 1.0\n  FRAG02 1 1 1.0\nKEYTABLE x\nFRAG03 1 3 1.0\n\n");
    EXPECT_EQ(ColourRegressionPlot(folder() / "pseudo_pie.dat", folder() / "linear_plot.dat",
                                   folder() / "linear_plot_coloured.dat", folder() / "labels_old.dat", "."),
              RegressionColouring::Written);
    const auto lines = Lines(Read("linear_plot_coloured.dat"));
    // Five header lines and three points.
    ASSERT_EQ(lines.size(), 8u);
    // The header is carried over with the blanks at its line ends removed.
    EXPECT_EQ(lines[2], "   0.10000   0.90000");
    // The third field was the 1 of the plot file and is now the group, 2. The fields are parted by
    // tabs and the padding is gone.
    EXPECT_EQ(lines[5], "0.12000\t0.34000\t2\tFRAG01");
    EXPECT_EQ(lines[6], "0.22000\t0.44000\t1\tFRAG02");
    EXPECT_EQ(lines[7], "0.32000\t0.54000\t3\tFRAG03");
}

TEST_F(Commands, ACommaSeparatorBecomesAPoint) {
    // The points use a decimal comma, as does the pie file below; the separator passed in says so.
    Write("linear_plot.dat", "T\nA B\n1 2\n1 2 3\n1\n   0,12000   0,34000         1     FRAG01\n");
    Write("labels_old.dat", "x\n");
    Write("pseudo_pie.dat", "FRAG01 1 2 1,0\n");
    EXPECT_EQ(ColourRegressionPlot(folder() / "pseudo_pie.dat", folder() / "linear_plot.dat",
                                   folder() / "out.dat", folder() / "labels_old.dat", ","),
              RegressionColouring::Written);
    // The output has a decimal point whatever separator the input used.
    EXPECT_EQ(Lines(Read("out.dat")).back(), "0.12000\t0.34000\t2\tFRAG01");
}

TEST_F(Commands, MissingAndBrokenColourInputs) {
    Write("linear_plot.dat", kPlot);
    const fs::path pie = folder() / "pseudo_pie.dat", plot = folder() / "linear_plot.dat";
    const fs::path out = folder() / "out.dat", labels = folder() / "labels_old.dat";
    // No pie file: nothing written.
    EXPECT_EQ(ColourRegressionPlot(pie, plot, out, labels, "."), RegressionColouring::Missing);
    // With no groups to apply, the output file is not even started.
    EXPECT_FALSE(Has("out.dat"));
    // No "labels_old.dat": the header only.
    Write("pseudo_pie.dat", "FRAG01 1 2 1.0\n");
    EXPECT_EQ(ColourRegressionPlot(pie, plot, out, labels, "."), RegressionColouring::Failed);
    // The header is written before the missing label file ends the work, so a failed call can
    // leave a file with just these five lines.
    EXPECT_EQ(Lines(Read("out.dat")).size(), 5u);
    // More samples than points: what was made is kept.
    Write("labels_old.dat", "x\n");
    // Four samples for three points. The names are not those of the points either, and the three
    // point lines are written nevertheless.
    Write("pseudo_pie.dat", "A 1 1 1.0\nB 1 1 1.0\nC 1 2 1.0\nD 1 2 1.0\n");
    EXPECT_EQ(ColourRegressionPlot(pie, plot, out, labels, "."), RegressionColouring::Failed);
    // Again five header lines and three points: the failure is reported without deleting the
    // output.
    EXPECT_EQ(Lines(Read("out.dat")).size(), 8u);
    EXPECT_EQ(LinearPlotTitle(3, 7), "Plot for 3, 7 (Colours taken from current data dendrogram)");
}

// ---------------------------------------------------------------- undo and the identity swap

struct UndoCalls {
    // The names of the hooks in the order they were called, so a test can check both which steps
    // ran and their sequence.
    std::vector<std::string> order;
    // The answers the two questions will give. Both default to declining, so a test has to ask for
    // a change.
    RevertChoice choice = RevertChoice::Cancel;
    bool confirm = false;
};

// The hooks keep a reference to c, so c must outlive them. They read the answers when they are
// called, not when they are made.
DendrogramUndoHooks Hooks(UndoCalls& c) {
    DendrogramUndoHooks h;
    h.confirmOriginal = [&c] {
        c.order.push_back("confirm");
        return c.confirm;
    };
    h.chooseVersion = [&c] {
        c.order.push_back("choose");
        return c.choice;
    };
    h.closeViews = [&c] { c.order.push_back("close"); };
    h.recordEdit = [&c] { c.order.push_back("record"); };
    h.rebuild = [&c] { c.order.push_back("rebuild"); };
    return h;
}

TEST_F(Commands, UndoWithTheOriginalOnly) {
    Write("dendrogram.dat", "edited");
    Write("dendrogram_original.dat", "first");
    UndoCalls cancel;
    EXPECT_EQ(UndoDendrogramChanges(folder(), Hooks(cancel)), DendrogramUndoEnd::Cancelled);
    // With a single kept tree the question is a plain confirmation, and declining it stops before
    // any view is closed or file written.
    EXPECT_EQ(cancel.order, (std::vector<std::string>{"confirm"}));
    EXPECT_EQ(Read("dendrogram.dat"), "edited");
    EXPECT_FALSE(Has("tree_mod.dat"));

    UndoCalls ok;
    ok.confirm = true;
    EXPECT_EQ(UndoDendrogramChanges(folder(), Hooks(ok)), DendrogramUndoEnd::Reverted);
    // The views are closed after the confirmation, and the edit is recorded before the rebuild.
    EXPECT_EQ(ok.order, (std::vector<std::string>{"confirm", "close", "record", "rebuild"}));
    // The kept original becomes the current tree, the edited one is set aside as
    // "dendrogram_disused.dat", and "tree_mod.dat" gets a copy of the restored tree. The kept file
    // itself is used up, so the same undo cannot be repeated from it.
    EXPECT_EQ(Read("dendrogram.dat"), "first");
    EXPECT_EQ(Read("dendrogram_disused.dat"), "edited");
    EXPECT_EQ(Read("tree_mod.dat"), "first");
    EXPECT_FALSE(Has("dendrogram_original.dat"));
    EXPECT_EQ(Lines(Read("TROVlog.txt")), (std::vector<std::string>{"", "Reverting to original dendrogram state."}));
}

TEST_F(Commands, UndoWithBothKept) {
    struct Case {
        RevertChoice choice;
        std::string tree, log;
    };
    // With both trees kept the user chooses between them, and the plain confirmation is not asked.
    const Case cases[] = {{RevertChoice::Original, "first", "Reverting to original dendrogram state."},
                          {RevertChoice::Modified, "previous", "Reverting to previous dendrogram state."},
                          {RevertChoice::Cancel, "edited", ""}};
    for (const Case& c : cases) {
        // These are traces of the previous round. Left in place, they would spoil the checks that
        // a cancel creates none of them.
        fs::remove(folder() / "TROVlog.txt");
        fs::remove(folder() / "tree_mod.dat");
        fs::remove(folder() / "dendrogram_disused.dat");
        // All three trees are written anew because an undo moves or replaces them.
        Write("dendrogram.dat", "edited");
        Write("dendrogram_original.dat", "first");
        Write("dendrogram_modified.dat", "previous");
        UndoCalls calls;
        calls.choice = c.choice;
        UndoDendrogramChanges(folder(), Hooks(calls));
        EXPECT_EQ(Read("dendrogram.dat"), c.tree);
        if (c.choice == RevertChoice::Cancel) {
            // Cancel leaves both kept trees where they are, so the undo can still be chosen later.
            EXPECT_EQ(calls.order, (std::vector<std::string>{"choose"}));
            EXPECT_FALSE(Has("dendrogram_disused.dat"));
            EXPECT_FALSE(Has("tree_mod.dat"));
            EXPECT_EQ(Read("dendrogram_original.dat"), "first");
            EXPECT_EQ(Read("dendrogram_modified.dat"), "previous");
            EXPECT_FALSE(Has("TROVlog.txt"));
        } else {
            EXPECT_EQ(calls.order, (std::vector<std::string>{"choose", "close", "record", "rebuild"}));
            EXPECT_EQ(Read("dendrogram_disused.dat"), "edited");
            // The log line names the version that was taken; it is the last one because nothing is
            // logged after it.
            EXPECT_EQ(Lines(Read("TROVlog.txt")).back(), c.log);
        }
    }
}

TEST_F(Commands, UndoWithNothingKeptTakesTheTreeOverAgain) {
    Write("dendrogram.dat", "tree");
    UndoCalls calls;
    EXPECT_EQ(UndoDendrogramChanges(folder(), Hooks(calls)), DendrogramUndoEnd::NothingKept);
    // With nothing to go back to there is no question and the views are not closed; the current
    // tree is copied to "tree_mod.dat" and rebuilt.
    EXPECT_EQ(calls.order, (std::vector<std::string>{"record", "rebuild"}));
    EXPECT_EQ(Read("tree_mod.dat"), "tree");
    // No tree at all: the failure message, nothing rebuilt.
    fs::remove(folder() / "dendrogram.dat");
    fs::remove(folder() / "tree_mod.dat");
    UndoCalls none;
    EXPECT_EQ(UndoDendrogramChanges(folder(), Hooks(none)), DendrogramUndoEnd::Failed);
    // The failure is found before the first hook, so no edit is recorded for an undo that did not
    // happen.
    EXPECT_TRUE(none.order.empty());
    EXPECT_EQ(prompter_->messages().back(), "Sorry, unable to revert to a previous dendrogram.");
}

TEST_F(Commands, TheIdentitySwapTwiceRestoresBothFiles) {
    // The "_wells" and "_index" files are the two stored forms; "pie.dat" and "dendrogram.dat" are
    // the ones in use and begin as the labelled form.
    Write("pie.dat", "pie labelled");
    Write("pie_wells.dat", "pie labelled");
    Write("pie_index.dat", "pie numbered");
    Write("dendrogram.dat", "tree labelled");
    Write("dendrogram_wells.dat", "tree labelled");
    Write("dendrogram_index.dat", "tree numbered");
    // False brings in the "_index" form and true the "_wells" form. The stored files are copied
    // and not moved, which is why the swap can go back and forth.
    EXPECT_TRUE(SwapIdentityFiles(folder(), false));
    EXPECT_EQ(Read("pie.dat"), "pie numbered");
    EXPECT_EQ(Read("dendrogram.dat"), "tree numbered");
    EXPECT_TRUE(SwapIdentityFiles(folder(), true));
    EXPECT_EQ(Read("pie.dat"), "pie labelled");
    EXPECT_EQ(Read("dendrogram.dat"), "tree labelled");
    // Without "pie.dat" only the tree is swapped; a missing copy replaces nothing.
    fs::remove(folder() / "pie.dat");
    EXPECT_TRUE(SwapIdentityFiles(folder(), false));
    // "pie_index.dat" still exists, but a pie file that was not in use is not created by the swap.
    // The result is true because the tree was swapped.
    EXPECT_FALSE(Has("pie.dat"));
    fs::remove(folder() / "dendrogram_wells.dat");
    EXPECT_FALSE(SwapIdentityFiles(folder(), true));
    // The missing "_wells" tree makes the call fail, and the tree in use keeps the numbered form
    // from the swap before.
    EXPECT_EQ(Read("dendrogram.dat"), "tree numbered");
    fs::remove(folder() / "dendrogram.dat");
    EXPECT_FALSE(SwapIdentityFiles(folder(), false));
    // A stored form alone is not enough: without a tree in use the call fails and creates none.
    EXPECT_FALSE(Has("dendrogram.dat"));
}

// ---------------------------------------------------------------- MRPs

TEST_F(Commands, TheMostRepresentativeMembersAreListedByLabel) {
    const std::vector<std::string> labels = {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9"};
    // The numbers count objects from 1, so 2 is the second label. The flag chooses the wording,
    // MMDS for true and PCA for false.
    const MrpListing l = ListMostRepresentativeMembers({2, 9}, labels, true);
    EXPECT_EQ(l.lines, (std::vector<std::string>{"2 - S2", "9 - S9"}));
    EXPECT_EQ(l.message, "The index numbers of the MRMs (calculated from the MMDS) are:\n2 - S2\n9 - S9\n");
    // The log gets an empty line first, to set the listing apart from what came before it.
    EXPECT_EQ(l.logLines, (std::vector<std::string>{
                              "", "The Most Representative Members for each cluster (calculated from the MMDS) are:",
                              "2 - S2", "9 - S9"}));
    EXPECT_NE(ListMostRepresentativeMembers({1}, labels, false).message.find("(calculated from the PCA)"),
              std::string::npos);
    // The last object is listed; numbers outside the objects are not.
    std::vector<std::string> many(4000, "L");
    // Of these four numbers, 4000 equals the count of labels and is valid; 0, 4001 and -3 are
    // passed over without an error.
    EXPECT_EQ(ListMostRepresentativeMembers({0, 4000, 4001, -3}, many, true).lines,
              (std::vector<std::string>{"4000 - L"}));
    // No members means no message, not a heading with nothing under it.
    EXPECT_TRUE(ListMostRepresentativeMembers({}, labels, true).message.empty());
}

TEST_F(Commands, TheMostRepresentativeMembersMayNameTheLabelFirst) {
    const std::vector<std::string> labels = {"S1", "S2", "S3"};
    MrpListingTexts texts;
    texts.nameFirst = true;
    const MrpListing l = ListMostRepresentativeMembers({3, 1, 7}, labels, false, texts);
    // The order of the numbers passed in is kept, 3 before 1, and 7 is left out because there are
    // three labels.
    EXPECT_EQ(l.lines, (std::vector<std::string>{"S3 - 3", "S1 - 1"}));
    EXPECT_EQ(l.message, "The index numbers of the MRMs (calculated from the PCA) are:\nS3 - 3\nS1 - 1\n");
    EXPECT_EQ(l.logLines.back(), "S1 - 1");
}

// ---------------------------------------------------------------- the choosers

TEST_F(Commands, TheChoosersAnswerThroughThePrompter) {
    frmZTcrystOverride c;
    c.Label1 = "Are you sure?";
    c.cmdCryst = "Use Default";
    c.cmdNonCryst = "Change Folder";
    // Each answer is paired with the expected doneCancel and result. Yes and No both leave
    // doneCancel false and differ in the result; Cancel sets doneCancel.
    const std::pair<MsgAnswer, std::pair<bool, bool>> answers[] = {
        {MsgAnswer::Yes, {false, true}}, {MsgAnswer::No, {false, false}}, {MsgAnswer::Cancel, {true, false}}};
    for (const auto& [answer, expected] : answers) {
        prompter_->QueueMessage(answer);
        // The same chooser is shown three times, so Show has to set both fields anew and not lean
        // on the values of the answer before.
        c.Show();
        EXPECT_EQ(c.doneCancel, expected.first);
        EXPECT_EQ(c.result, expected.second);
    }
    // The prompter has its own answers, so the message must carry the button's caption for the
    // user to know what Yes stands for.
    EXPECT_NE(prompter_->messages().back().find("Use Default"), std::string::npos);
    frmZTrevertDendro r;
    prompter_->QueueMessage(MsgAnswer::No);
    r.Show();
    // No is a real answer here and must not be mistaken for a cancel, which would also leave the
    // result false.
    EXPECT_FALSE(r.doneCancel);
    EXPECT_FALSE(r.result);
}

// ---------------------------------------------------------------- re-clustering

class Reclustering : public Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        programs_ = Home() / "bin";
        out_ = Home() / "run";
        fs::create_directories(programs_);
        fs::create_directories(out_);
        // From here on Recluster starts the shell script made by StandIn and not the real cluster
        // program.
        SetClusterProgramFolder(programs_);
        SetClusterWaitTimes(0.1f, 0.3f);
        // Without this file Recluster refuses to start, as NoMatrixNoStart checks.
        WriteFile(out_ / "correlations.txt", "1.0\n");
        WriteFile(out_ / "dendrogram.dat", "run tree\n");
        // Keeps the control file, answers a cut and a count, and deletes the file.
        StandIn("cp clustering.dat kept.dat\nprintf '   0.45000\\n       3\\n' > cluster_output.dat\n"
                "echo new tree > dendrogram.dat\nrm clustering.dat\n");
    }
    void TearDown() override {
        // The program folder and the wait times are settings of the whole process, so they are put
        // back before the base class clears up.
        SetClusterProgramFolder({});
        SetClusterWaitTimes();
        Commands::TearDown();
    }
    // Writes the body as a shell script under the cluster program's name and makes it executable.
    // A second call replaces the script, so a test can put its own in place of the one from SetUp.
    void StandIn(const std::string& body) {
        const fs::path file = programs_ / kFragmentClusterProgram;
        WriteFile(file, "#!/bin/sh\n" + body);
        ::chmod(file.c_str(), 0755);
    }
    ReclusterRequest Request() const {
        ReclusterRequest r;
        r.folder = out_;
        // Far below the 200 objects above which a confirmation is asked.
        r.numObjects = 16;
        r.clusterType = 7;
        r.clusterMethod = 7;
        r.cutLevel = 0.5f;
        r.lastClusterCount = 4;
        return r;
    }
    // Makes hooks whose dialog notes the type and method it was opened with and then returns the
    // given choice; no choice stands for Cancel.
    ReclusterHooks Dialog(std::optional<ReclusterChoice> choice) {
        ReclusterHooks h;
        h.dialog = [this, choice](std::int32_t type, std::int32_t method) {
            asked_.push_back({type, method});
            return choice;
        };
        // A fixed time makes the logged start line predictable.
        h.now = [] { return std::string("12/14/2026 10:00:00 PM"); };
        return h;
    }
    // The control file as the script saw it. The copy is needed because the script deletes the
    // original when it is done.
    std::vector<std::string> Kept() const { return Lines(ReadFile(out_ / "kept.dat")); }
    fs::path programs_, out_;
    std::vector<std::pair<int, int>> asked_;
};

TEST_F(Reclustering, TheDialogsMethodIsWrittenLoggedAndKept) {
    ReclusterChoice complete;
    complete.method = 2;
    ReclusterRequest r = Request();
    const ReclusterOutcome o = Recluster(r, Dialog(complete));
    ASSERT_EQ(o.end, ReclusterEnd::Done);
    EXPECT_EQ(asked_, (std::vector<std::pair<int, int>>{{7, 7}}));
    // The request is changed by the call: the method chosen in the dialog replaces the 7 it came
    // with.
    EXPECT_EQ(r.clusterMethod, 2);
    // The second line is the method, the third and fourth are the verbose and debug switches, and
    // the seventh is the last cluster count. The eighth and ninth are 0 here; a linear plot puts
    // its two variables there.
    EXPECT_EQ(Kept(), (std::vector<std::string>{out_.string() + "/", "2", "0", "0", "0.5", "1", "4", "0", "0", "0",
                                                "0.5", "0.5"}));
    EXPECT_EQ(Lines(ReadFile(out_ / "TROVlog.txt")),
              (std::vector<std::string>{"", "Re-running clustering using method #2",
                                        "Starting clustering at 12/14/2026 10:00:00 PM"}));
    ASSERT_TRUE(o.result);
    // Read back from "cluster_output.dat", where the script printed 3 on the second line.
    EXPECT_EQ(o.result->clusters, 3);
    EXPECT_EQ(o.result->viewIndicator, 0);
    // The run's own tree is kept as the original before the program replaced it.
    EXPECT_EQ(ReadFile(out_ / "dendrogram_original.dat"), "run tree\n");
    EXPECT_EQ(ReadFile(out_ / "dendrogram.dat"), "new tree\n");
    // The program deletes its control file when it has finished, and that is what tells Recluster
    // that the run is complete.
    EXPECT_FALSE(fs::exists(out_ / "clustering.dat"));
}

TEST_F(Reclustering, QuietBestMethodAndCountRules) {
    // An original kept by an earlier run. It must survive, since it and not the present tree is
    // the one to go back to.
    WriteFile(out_ / "dendrogram_original.dat", "older\n");
    ReclusterRequest quiet = Request();
    quiet.quiet = true;
    quiet.clusterType = 5;
    quiet.lastClusterCount = 0;
    ASSERT_EQ(Recluster(quiet, Dialog(std::nullopt)).end, ReclusterEnd::Done);
    // A quiet run opens no dialog, so the hook that would cancel is not reached, and nothing goes
    // to the log.
    EXPECT_TRUE(asked_.empty());
    EXPECT_FALSE(fs::exists(out_ / "TROVlog.txt"));
    std::vector<std::string> k = Kept();
    // The quiet run writes the request's cluster type, 5, and not its cluster method, which is 7.
    EXPECT_EQ(k[1], "5");
    EXPECT_EQ(k[2], "0");
    EXPECT_EQ(k[3], "0");
    EXPECT_EQ(k[5], "0");
    EXPECT_EQ(k[6], "1");  // a count below 1 is written 1
    EXPECT_EQ(ReadFile(out_ / "dendrogram_original.dat"), "older\n");

    ReclusterChoice best;
    best.bestMethod = true;
    best.verbose = best.debug = true;
    ReclusterRequest r = Request();
    r.clusterType = -1;
    r.clusterMethod = 3;
    ASSERT_EQ(Recluster(r, Dialog(best)).end, ReclusterEnd::Done);
    // The control file and the log both get -1 for the best method, while the request keeps the
    // method it had.
    EXPECT_EQ(r.clusterMethod, 3);
    k = Kept();
    EXPECT_EQ(k[1], "-1");
    // The two switches chosen in the dialog; they were 0 in the quiet run.
    EXPECT_EQ(k[2], "1");
    EXPECT_EQ(k[3], "1");
    // Element 0 is the empty line that opens the log entry.
    EXPECT_EQ(Lines(ReadFile(out_ / "TROVlog.txt"))[1], "Re-running clustering using method #-1");
}

TEST_F(Reclustering, LargeSetsAskAndCancelsWriteNothing) {
    ReclusterChoice complete;
    complete.method = 2;
    ReclusterRequest r = Request();
    // 200 is the last size that runs without a question; 201 is the first to ask.
    r.numObjects = 200;
    ASSERT_EQ(Recluster(r, Dialog(complete)).end, ReclusterEnd::Done);
    EXPECT_TRUE(prompter_->messages().empty());
    // The first run's traces are removed, so that finding none at the end proves that the two
    // cancelled runs wrote nothing.
    fs::remove(out_ / "kept.dat");
    fs::remove(out_ / "TROVlog.txt");

    r.numObjects = 201;
    // Being quiet suppresses the dialog but not the question about the size.
    r.quiet = true;
    prompter_->QueueMessage(MsgAnswer::Cancel);
    EXPECT_EQ(Recluster(r, Dialog(complete)).end, ReclusterEnd::Cancelled);
    ASSERT_EQ(prompter_->messages().size(), 1u);
    EXPECT_EQ(prompter_->messages()[0], "Are you sure you wish to re-run the clustering? This may take some time");
    // A dialog's Cancel: nothing written either.
    ReclusterRequest d = Request();
    EXPECT_EQ(Recluster(d, Dialog(std::nullopt)).end, ReclusterEnd::Cancelled);
    EXPECT_FALSE(fs::exists(out_ / "kept.dat"));
    EXPECT_FALSE(fs::exists(out_ / "clustering.dat"));
    EXPECT_FALSE(fs::exists(out_ / "TROVlog.txt"));
    // A cancelled dialog leaves the method of the request as it was.
    EXPECT_EQ(d.clusterMethod, 7);
}

// The pattern cluster program writes a re-run's tree without its header line: the tree takes the
// cut the program reported, with no confidence levels, before its first line or after its title;
// a tree with its header, or a cut outside 0 to 1, stays as it is.
TEST_F(Reclustering, AReclusteredTreeTakesTheProgramsCut) {
    // The number of leaves, the leaves, and then the joins with their levels: a tree as the
    // program writes it, starting without the line of cut and confidence levels.
    const std::string leaves = "    3\n    1\n    2\n    3\n    1    2  0.3036\n    1    3  0.6558\n";
    const std::string header = "   0.73765   0.00000   0.00000    0";
    struct Case {
        std::string tree;
        float cut;
        std::string after;
    };
    const std::string withHeader = "   0.73765   0.73765   0.67470    2\n" + leaves;
    std::string crlf = leaves;
    // Puts a CR before each LF. After the insertion the LF stands at at + 1, so the search goes on
    // from at + 2; starting any earlier would find the same LF again and never end.
    for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) crlf.insert(at, "\r");
    // The new line takes the line end of the tree it joins, and goes after a title if there is
    // one. The last two cases show that 0 and 1 themselves do not count as usable cuts.
    const Case cases[] = {
        {leaves, 0.73765f, header + "\n" + leaves},
        {crlf, 0.73765f, header + "\r\n" + crlf},
        {"TITLE Saved tree\n" + leaves, 0.5f, "TITLE Saved tree\n   0.50000   0.00000   0.00000    0\n" + leaves},
        {withHeader, 0.5f, withHeader},
        {leaves, 0.0f, leaves},
        {leaves, 1.0f, leaves},
    };
    for (const Case& c : cases) {
        WriteFile(out_ / "dendrogram.dat", c.tree);
        // True also when the tree was rightly left alone; false is kept for a tree that is not
        // there, as below.
        EXPECT_TRUE(GiveTreeItsCut(out_, c.cut)) << c.tree;
        EXPECT_EQ(ReadFile(out_ / "dendrogram.dat"), c.after) << c.tree;
    }
    fs::remove(out_ / "dendrogram.dat");
    EXPECT_FALSE(GiveTreeItsCut(out_, 0.5f));
}

TEST_F(Reclustering, NoMatrixNoStart) {
    fs::remove(out_ / "correlations.txt");
    ReclusterRequest r = Request();
    r.quiet = true;
    // Empty hooks are enough because a quiet request opens no dialog. The message is shown despite
    // the quiet request.
    EXPECT_EQ(Recluster(r, {}).end, ReclusterEnd::MissingMatrix);
    EXPECT_EQ(prompter_->messages().back(),
              "Sorry, unable to complete request as the file correlations.txt is not in the current output "
              "directory.\nPlease replace the file, or re-run this data set from scratch.");
    EXPECT_FALSE(fs::exists(out_ / "clustering.dat"));
    EXPECT_FALSE(fs::exists(out_ / "kept.dat"));
}

TEST_F(Reclustering, AProgramLeavingTheControlFileFailsWithinSeconds) {
    SetErrorLogFile((Home() / "errorlog.txt").string());
    // This script ends without deleting its control file, after it has already overwritten the
    // tree.
    StandIn("echo broken > dendrogram.dat\nexit 3\n");
    ReclusterRequest r = Request();
    r.quiet = true;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Recluster(r, {}).end, ReclusterEnd::Failed);
    // Only a hang guard: a wait that never gives up is the fault.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 60.0);
    // Recluster removes the control file that the program left, so it cannot be taken for a run
    // still in progress.
    EXPECT_FALSE(fs::exists(out_ / "clustering.dat"));
    // A failed run leaves no kept original behind, so a later undo does not offer one for a
    // re-clustering that did not succeed.
    EXPECT_FALSE(fs::exists(out_ / "dendrogram_original.dat"));
    EXPECT_EQ(prompter_->messages().back(), "Sorry, the cluster program did not complete the re-clustering.");
    EXPECT_NE(ReadFile(Home() / "errorlog.txt").find("did not complete the re-clustering"), std::string::npos);
    // No program at all: the same end.
    fs::remove(programs_ / kFragmentClusterProgram);
    // A program that cannot be started ends like one that breaks off, and again no control file
    // stays behind.
    EXPECT_EQ(Recluster(r, {}).end, ReclusterEnd::Failed);
    EXPECT_FALSE(fs::exists(out_ / "clustering.dat"));
}

TEST_F(Reclustering, ASecondStartWhileOneRunsIsRefused) {
    // The program works until the second start has been tried, however long that takes (a minute
    // only guards against a hang).
    StandIn("cp clustering.dat kept.dat\ni=0\nwhile [ ! -e tried ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
            "rm clustering.dat\n");
    std::vector<ReclusterEnd> nested;
    // Starts as true so that the check at the end fails if the plot is never tried.
    bool plotStarted = true;
    // The pump runs while the first Recluster waits for its program, which is how a second start
    // can come from the same thread.
    SetEventPump([&] {
        // The pump is called many times during the wait; the attempts are made once.
        if (!nested.empty()) return;
        ReclusterRequest again = Request();
        again.quiet = true;
        nested.push_back(Recluster(again, {}).end);
        plotStarted = RunClusterProgramOnce(out_, LinearPlotControl(out_, 1, 2), ControlForm::Fragment,
                                            kFragmentClusterProgram);
        // Written after both attempts, because this file lets the script finish and so ends the
        // first run.
        WriteFile(out_ / "tried", "");
    });
    ReclusterRequest r = Request();
    r.quiet = true;
    const ReclusterEnd end = Recluster(r, {}).end;
    // The pump refers to local variables of this test, so it has to be removed before they go out
    // of scope.
    SetEventPump(nullptr);
    EXPECT_EQ(end, ReclusterEnd::Done);
    EXPECT_EQ(nested, std::vector<ReclusterEnd>{ReclusterEnd::Busy});
    EXPECT_FALSE(plotStarted);
    // The refused plot would have put its first variable, 1, on this line.
    EXPECT_EQ(Kept()[7], "0");  // the first run's control file, untouched by the refused plot
    // The busy mark is cleared when the first run ends, so the next start is not refused.
    EXPECT_FALSE(ClusterProgramBusy());
}

TEST_F(Reclustering, TheLinearPlotWritesAFreshControlFile) {
    // Stands for a control file left by an earlier run: its two lines must not appear in the new
    // one.
    WriteFile(out_ / "clustering.dat", "left\nover\n");
    ASSERT_TRUE(RunClusterProgramOnce(out_, LinearPlotControl(out_, 3, 7), ControlForm::Fragment,
                                      kFragmentClusterProgram));
    // The plot uses the same twelve lines as a re-clustering, with its two variables, 3 and 7, on
    // the eighth and ninth. Apart from the folder, the rest is 0, the method included.
    EXPECT_EQ(Kept(), (std::vector<std::string>{out_.string() + "/", "0", "0", "0", "0", "0", "0", "3", "7", "0",
                                                "0", "0"}));
    EXPECT_FALSE(ClusterProgramBusy());
}

}  // namespace
