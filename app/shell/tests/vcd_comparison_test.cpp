// The VCD comparison: scaled experimental file, conformer files cut to its x range, and the
// new database in a database window.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <sstream>

#include "app/core/data_archive.h"
#include "app/core/settings_store.h"
#include "app/core/variant_convert.h"
#include "app/shell/tests/shell_test_support.h"
#include "app/shell/vcd_comparison.h"
#include "app/database/db_info.h"
#include "app/results/frm_vcd.h"

using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Takes the VCD comparison from its text files to an open database. The fixture writes a
// comma-separated experiment and a blank-separated table of conformers and fills a VcdInputs with
// their locations. RunVcdComparison turns these into one text file per spectrum in the output
// folder and returns an archive of them, or null after a message. The tests read the files back,
// change the inputs to provoke failures, and finally drive the same work through the menu command
// and its dialog. An archive kept in a variable is released before a later run writes to the same
// place.
const char* const kNoDatabase = "Sorry, a new database file could not be created.";

// Reads the lines without their breaks. A break at the end of the file adds no empty line, so for
// the files written by a run the size is the number of points.
std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// An experimental spectrum under a line of column names, its x falling from 1800 to 1000.
std::string Experimental() {
    std::string text = "Frequency,Intensity\n";
    // From 1800 down to 1000 in steps of 20 makes 41 points. std::to_string keeps six decimals, so
    // the file holds rounded intensities; the tests pass their expected values through the same
    // rounding.
    for (int x = 1800; x >= 1000; x -= 20)
        text += std::to_string(x) + "," + std::to_string(1e-5 * (1 + std::sin(x / 50.0))) + "\n";
    return text;
}

// Calculated spectra of three conformers: x from 900 to 1900, then (VCD, IR) pairs; the third
// conformer's name tries to leave the output folder.
std::string Calculated() {
    // The runs of blanks differ between this line and the rows, and SplitVcdFields makes an empty
    // field of an extra blank. The columns match only once the runs are collapsed, as
    // CollapseBlanks does.
    std::string text = "  freq   conf_a  ir_a conf_b   ir_b  ../x  ir_c\n";
    // The 101 rows reach 100 beyond the experiment at both ends, so the cut has something to
    // remove; 81 of them lie from 1000 to 1800.
    for (int x = 900; x <= 1900; x += 10) {
        const double v = std::cos(x / 40.0);
        // Each conformer gets its own multiple of the cosine (1, -1 and 0.5) and its IR column a
        // constant, so a value taken from the wrong column would stand out.
        text += "  " + std::to_string(x) + ".0   " + std::to_string(v) + "  1  " + std::to_string(-v) + "   2  " +
                std::to_string(v / 2) + "  3\n";
    }
    return text;
}

class VcdTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Prefs().ZTpeakThresh = 0.05f;
        Prefs().ZTsmoothingFactor = 1.0f;
        output_ = Root() / "out" / "vcd";
        // The run does not create the output folder: a folder that does not exist makes it fail,
        // as the "output" case below shows.
        fs::create_directories(output_);
        WriteFile(Root() / "exp.csv", Experimental());
        WriteFile(Root() / "calc.prn", Calculated());
        inputs_.experimentalFile = (Root() / "exp.csv").string();
        inputs_.calculatedFile = (Root() / "calc.prn").string();
        inputs_.outputFolder = output_.string();
        // Columns are given as text and counted from 1. Column 1 is x, so 2 is the first that can
        // hold intensities, and "0" is refused.
        inputs_.experimentalColumn = "2";
        inputs_.firstCalculatedColumn = "2";
        // Becomes part of the database's name, VCD_04-01-2024.par, which makes that name
        // independent of the day the test runs.
        inputs_.date = "04-01-2024";
    }

    fs::path output_;
    VcdInputs inputs_;
};

}  // namespace

TEST(VcdFields, SplitAtCommasThenBlanksThenTabs) {
    // One kind of separator serves the whole text: a comma anywhere leaves blanks and tabs inside
    // the fields, and a tab separates only when there is neither comma nor blank.
    EXPECT_EQ(SplitVcdFields("1,2 3\t4"), (std::vector<std::string>{"1", "2 3\t4"}));
    EXPECT_EQ(SplitVcdFields("1 2\t3"), (std::vector<std::string>{"1", "2\t3"}));
    EXPECT_EQ(SplitVcdFields("1\t2"), (std::vector<std::string>{"1", "2"}));
    // Two blanks in a row enclose an empty field, so padded tables need their blanks collapsed
    // before they are split.
    EXPECT_EQ(SplitVcdFields("1  2"), (std::vector<std::string>{"1", "", "2"}));
    EXPECT_EQ(SplitVcdFields("12"), (std::vector<std::string>{"12"}));
    EXPECT_TRUE(SplitVcdFields("").empty());
    // Blanks at both ends go as well, otherwise a padded line would begin with an empty field and
    // shift its columns by one.
    EXPECT_EQ(CollapseBlanks("  a   b c  "), "a b c");
    EXPECT_EQ(CollapseBlanks("   "), "");
    // Only the length is checked, ten characters as in 04-01-2024, because the day of time 0
    // depends on the time zone.
    EXPECT_EQ(VcdDateText(0).size(), 10u);
}

TEST(VcdFields, ConformerNamesStayPlainNamesInTheOutputFolder) {
    // Names already taken in the output folder. The first belongs to the scaled experiment, whose
    // file a conformer of the same name would otherwise overwrite.
    const std::vector<std::string> used{"VCD_exp_scaled", "conf"};
    EXPECT_EQ(ConformerBaseName("conf_a", 1, used), "conf_a");
    // Slashes, backslashes and tabs become underscores, so a name from the header cannot point to
    // another folder.
    EXPECT_EQ(ConformerBaseName("../x", 2, used), ".._x");
    EXPECT_EQ(ConformerBaseName("a\\b/c\td", 2, used), "a_b_c_d");
    // An empty name, "." and ".." name no file of their own; the second argument then supplies the
    // number, here conformer3.
    EXPECT_EQ(ConformerBaseName("", 3, used), "conformer3");
    EXPECT_EQ(ConformerBaseName(".", 4, used), "conformer4");
    EXPECT_EQ(ConformerBaseName("..", 5, used), "conformer5");
    EXPECT_EQ(ConformerBaseName("conf", 6, used), "conf (2)");
    EXPECT_EQ(ConformerBaseName("VCD_exp_scaled", 7, used), "VCD_exp_scaled (2)");
    // 300 characters are cut to 200. Common file systems allow 255 bytes for a name, so the
    // extension still fits.
    EXPECT_EQ(ConformerBaseName(std::string(300, 'a'), 8, used).size(), 200u);
}

TEST_F(VcdTest, ScalesTheExperimentCutsThreeConformersAndFillsADatabase) {
    std::shared_ptr<DataArchive> database = RunVcdComparison(inputs_);
    ASSERT_NE(database, nullptr) << (prompter_->messages().empty() ? "" : prompter_->messages()[0]);
    EXPECT_TRUE(prompter_->messages().empty());

    // The column names are not written; every intensity is multiplied by 500000.
    const auto scaled = Lines(output_ / "VCD_exp_scaled.txt");
    ASSERT_EQ(scaled.size(), 41u);
    EXPECT_EQ(scaled[0].substr(0, 5), "1800\t");
    const float expected = static_cast<float>(std::stod(std::to_string(1e-5 * (1 + std::sin(1800 / 50.0)))) * 500000);
    EXPECT_NEAR(std::stof(scaled[0].substr(5)), expected, std::fabs(expected) * 1e-6);

    // Seven header fields from column 2: 3.5 rounds to 4, the fourth has no column.
    for (const char* name : {"conf_a.txt", "conf_b.txt", ".._x.txt"}) {
        // 1000 to 1800 in steps of 10 makes 81 lines. They keep the rising order of the calculated
        // table, not the falling one of the experiment.
        const auto lines = Lines(output_ / name);
        // x from 1000 to 1800 although the experiment falls.
        ASSERT_EQ(lines.size(), 81u) << name;
        EXPECT_EQ(lines.front().substr(0, 7), "1000.0\t") << name;
        EXPECT_EQ(lines.back().substr(0, 7), "1800.0\t") << name;
    }
    // The second conformer takes column 4, the negated cosine, which at x = 1000 is minus the
    // cosine of 25. Calculated values are written without the factor used for the experiment.
    EXPECT_EQ(Lines(output_ / "conf_b.txt")[0], "1000.0\t" + std::to_string(-std::cos(1000 / 40.0)));
    // Taken as a path, "../x" would have put its file here, one level above the output folder.
    EXPECT_FALSE(fs::exists(output_.parent_path() / "x.txt"));
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(output_)) files += entry.is_regular_file();
    // The scaled experiment, three conformers and the database: nothing else stays in the folder,
    // neither a fourth conformer nor a temporary file.
    EXPECT_EQ(files, 5u);

    EXPECT_EQ(database->fileName(), (output_ / "VCD_04-01-2024.par").string());
    ASSERT_EQ(database->count(), 4);
    // Records are counted from 1 and stand in the order of writing: the experiment, then the
    // conformers by column.
    EXPECT_EQ(database->itemName(1), "VCD_exp_scaled.txt");
    EXPECT_EQ(database->itemName(4), ".._x.txt");
    std::unique_ptr<Pattern> first = database->GetPattern(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fileName(), "VCD_exp_scaled.txt");
    // The record's name is the bare file name; this item keeps the full path of the text file it
    // came from.
    EXPECT_EQ(ToText(first->item("longfilename")), (output_ / "VCD_exp_scaled.txt").string());

    // A second run the same day replaces the files and the database.
    database.reset();
    database = RunVcdComparison(inputs_);
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->count(), 4);
    // Still 41 lines, so the file was written anew and not appended to.
    EXPECT_EQ(Lines(output_ / "VCD_exp_scaled.txt").size(), 41u);
}

TEST_F(VcdTest, TheBoxesChooseTheFactorAndAMissingColumnTakesTheSecond) {
    struct Case {
        bool mirror, scaled;
        double factor;
    };
    // Mirroring turns the sign of the factor, and data already scaled use 1 in place of 500000;
    // the two boxes are independent, which gives four combinations.
    for (const Case& c : {Case{false, false, 500000}, Case{true, false, -500000}, Case{false, true, 1},
                          Case{true, true, -1}}) {
        inputs_.mirror = c.mirror;
        inputs_.alreadyScaled = c.scaled;
        inputs_.experimentalColumn = "5";  // the file has two columns
        // The archive returned here is dropped at the end of the statement, so the next pass can
        // replace the database file.
        ASSERT_NE(RunVcdComparison(inputs_), nullptr);
        const auto scaled = Lines(output_ / "VCD_exp_scaled.txt");
        const double value = std::stod(std::to_string(1e-5 * (1 + std::sin(1800 / 50.0))));
        EXPECT_NEAR(std::stod(scaled[0].substr(5)), value * c.factor, std::fabs(value * c.factor) * 1e-6);
    }
}

TEST_F(VcdTest, ABrokenExperimentalFileEndsInTheGeneralMessage) {
    // A single field on the fifth line fails; on the sixth it ends the data.
    std::string text = "x,y\n1000,1\n1010,2\n1020,3\n7\n";
    WriteFile(Root() / "exp.csv", text);
    EXPECT_EQ(RunVcdComparison(inputs_), nullptr);
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{kVcdFailureMessage});

    // The single field now stands on line six. The four points before it are kept, and 1040,5
    // behind it is no longer read, which leaves four lines.
    WriteFile(Root() / "exp.csv", "x,y\n1000,1\n1010,2\n1020,3\n1030,4\n7\n1040,5\n");
    ASSERT_NE(RunVcdComparison(inputs_), nullptr);
    EXPECT_EQ(Lines(output_ / "VCD_exp_scaled.txt").size(), 4u);
    // A blank line late in the file ends the data too.
    WriteFile(Root() / "exp.csv", "x,y\n1000,1\n1010,2\n1020,3\n1030,4\n1040,4\n\n");
    EXPECT_NE(RunVcdComparison(inputs_), nullptr);
}

TEST_F(VcdTest, MissingInputsAndBadColumnsFail) {
    struct Case {
        const char* what;
        std::function<void(VcdInputs&)> change;
    };
    const Case cases[] = {
        {"experimental", [&](VcdInputs& in) { in.experimentalFile = (Root() / "none.csv").string(); }},
        {"calculated", [&](VcdInputs& in) { in.calculatedFile = (Root() / "none.prn").string(); }},
        {"output", [&](VcdInputs& in) { in.outputFolder = (Root() / "no folder").string(); }},
        {"column text", [](VcdInputs& in) { in.firstCalculatedColumn = "two"; }},
        {"column zero", [](VcdInputs& in) { in.experimentalColumn = "0"; }},
    };
    for (const Case& c : cases) {
        // Each case changes a fresh copy of the valid inputs, so a run has just the one fault and
        // cannot inherit that of the case before.
        VcdInputs in = inputs_;
        c.change(in);
        // The prompter keeps the messages of earlier cases, so the check is for exactly one more
        // than before.
        const std::size_t before = prompter_->messages().size();
        EXPECT_EQ(RunVcdComparison(in), nullptr) << c.what;
        EXPECT_EQ(prompter_->messages().size(), before + 1) << c.what;
        EXPECT_EQ(prompter_->messages().back(), kVcdFailureMessage) << c.what;
    }
}

TEST_F(VcdTest, AtMostFortyNineConformersAreTaken) {
    auto calculated = [](int conformers) {
        std::string header = "x";
        // Every conformer takes two columns, its VCD and its IR values: 49 conformers make 99
        // columns with x, and conformer i stands in column 2i.
        for (int i = 1; i <= conformers; ++i) header += " c" + std::to_string(i) + " ir";
        std::string text = header + "\n";
        // Nine points between 1000 and 1800, the range of the fixture's experiment, so the cut
        // keeps them.
        for (int x = 1000; x <= 1800; x += 100) {
            text += std::to_string(x);
            for (int i = 1; i <= conformers; ++i) text += " 0.5 1";
            text += "\n";
        }
        return text;
    };
    WriteFile(Root() / "calc.prn", calculated(49));
    std::shared_ptr<DataArchive> database = RunVcdComparison(inputs_);
    ASSERT_NE(database, nullptr);
    // 49 conformers and the experiment make 50 records.
    EXPECT_EQ(database->count(), 50);
    database.reset();
    // One conformer more is not dropped silently: the whole run fails and returns null.
    WriteFile(Root() / "calc.prn", calculated(50));
    EXPECT_EQ(RunVcdComparison(inputs_), nullptr);
    EXPECT_EQ(prompter_->messages().back(), kVcdFailureMessage);
}

TEST_F(VcdTest, WhenNoFileReachesTheDatabaseTheRunFails) {
    // Two points are too few for a pattern, for the experiment and for every conformer.
    WriteFile(Root() / "exp.csv", "x,y\n1000,1\n1010,2\n");
    EXPECT_EQ(RunVcdComparison(inputs_), nullptr);
    const auto messages = prompter_->messages();
    // Has to stop the test when there are fewer than two messages: size() is unsigned, and size()
    // - 2 below would wrap round to a huge index.
    ASSERT_GE(messages.size(), 2u);
    // Each file is named as it is skipped.
    EXPECT_NE(messages[0].find("VCD_exp_scaled.txt"), std::string::npos);
    // The order is part of the check: first the files that were skipped, then the database that
    // could not be made, and last the general message.
    EXPECT_EQ(messages[messages.size() - 2], kNoDatabase);
    EXPECT_EQ(messages.back(), kVcdFailureMessage);
}

TEST_F(VcdTest, TheMenuCommandOpensTheDatabaseInAWindow) {
    MDIMain& main = MDIMain::Instance();
    const std::size_t before = prompter_->messages().size();
    // Queued before the menu command, since trigger() does not return while the modal dialog is
    // open. The locations are labels without typing, so the texts are set directly. A failed
    // ASSERT in here leaves only this function, not the test.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmVCD*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->lblVCDexpLocation->setText(QString::fromStdString(inputs_.experimentalFile));
        dialog->lblVCDcalcLocation->setText(QString::fromStdString(inputs_.calculatedFile));
        dialog->lblOutput->setText(QString::fromStdString(inputs_.outputFolder));
        dialog->txtExpIntensityColumn->setText("2");
        dialog->txtCalcVCDColumn->setText("2");
        dialog->cmdOK->click();
    });
    main.mnuVCD->trigger();
    EXPECT_EQ(prompter_->messages().size(), before);
    const auto subs = main.mdiArea->subWindowList();
    ASSERT_EQ(subs.size(), 1);
    auto* window = qobject_cast<DBInfo*>(subs[0]->widget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GridRows() - 1, 4);
    // No date is entered in the dialog, so the database is named after the current day.
    const std::string path = (output_ / ("VCD_" + VcdDateText(std::time(nullptr)) + ".par")).string();
    EXPECT_EQ(window->database()->fileName(), path);
    // The locations are kept for the next time, and the database is a recent one.
    EXPECT_EQ(GetProfileString(SettingsFile(), "General", "VCDexpLoc", "?"), inputs_.experimentalFile);
    EXPECT_EQ(GetProfileString(SettingsFile(), "General", "VCDOutputLoc", "?"), inputs_.outputFolder);
    // The database opened last stands first in the list of recent ones.
    EXPECT_EQ(RecentDatabases()[0], path);

    // The next dialog shows them; Cancel does nothing.
    std::string shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmVCD*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->lblVCDcalcLocation->text().toStdString();
        dialog->cmdCancel->click();
    });
    main.mnuVCD->trigger();
    EXPECT_EQ(shown, inputs_.calculatedFile);
    // One window as before: it is the one from the first command, and the cancelled dialog added
    // none.
    EXPECT_EQ(main.mdiArea->subWindowList().size(), 1);
}
