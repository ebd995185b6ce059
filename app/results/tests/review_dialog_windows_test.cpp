// The review dialogs and choosers as windows, offscreen, found by their controls' names: the
// nearest-phase dialog's values against scipy and its buttons, the two choosers and the report
// options, the list of non-crystalline samples with its override, and the program's one
// mixtures window with its table, editing and residual; the lists close with their run's window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "app/core/edition.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/matching/number_text.h"
#include "app/matching/qt/frm_residual.h"
#include "app/results/core/choosers.h"
#include "app/results/core/result_view_calls.h"
#include "app/results/frm_zt_report_opts.h"
#include "app/results/multi_display2.h"
#include "app/results/review_dialog_windows.h"
#include "app/results/review_dialogs.h"
#include "app/runs/nearest_phase_values.h"
#include "platform/qt/testing/modal_answers.h"
#define TROV_RESULTS_WINDOW_TESTS
#include "app/results/tests/results_fixture.h"
#include "app/shell/forms.h"
#include "app/shell/mdi_main.h"
#include "graph/graph.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;
namespace fs = std::filesystem;

namespace {

// Looks a control up by its object name and its type. A missing one is recorded as a failure that
// lets the test go on, and null comes back, so callers that use the result directly depend on the
// name being right.
template <class T> T* Child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Reads a caption by name from a label or, failing that, from a push button, so tests need not
// know which kind a control is. An unknown name fails the test and gives an empty string.
std::string Text(QWidget& w, const char* name) {
    if (auto* l = w.findChild<QLabel*>(name)) return l->text().toStdString();
    if (auto* b = w.findChild<QPushButton*>(name)) return b->text().toStdString();
    ADD_FAILURE() << name;
    return {};
}

// QPushButton::click runs the connected slots before it returns, so the effects can be checked on
// the next line. If a slot opens a modal dialog, its answer must be arranged before this call. A
// disabled button ignores the click.
void Click(QWidget& w, const char* name) {
    if (QPushButton* b = Child<QPushButton>(w, name)) b->click();
}

// Rows and columns count from zero here and leave the header out. Qt returns null for a cell that
// was never filled, and the marker keeps that apart from a cell holding an empty text.
std::string Cell(QTableWidget& grid, int row, int col) {
    QTableWidgetItem* item = grid.item(row, col);
    return item ? item->text().toStdString() : std::string("<none>");
}

// Null is a normal answer, by which tests check that nothing opened. Where several windows share a
// name it gives the first in Qt's list, so a test that needs a certain one keeps its own pointer
// or closes the others first.
QWidget* VisibleWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

// Copies a one-dimensional array out of a Variant with both bounds included, whatever the lower
// bound is. Doubles are narrowed to single, and other element types are read as float. A Variant
// without an array gives an empty vector.
std::vector<float> Floats(const Variant& v) {
    std::vector<float> out;
    const SafeArray* a = v.deref().array();
    if (!a) return out;
    for (std::int32_t i = a->lowerBound(); i <= a->upperBound(); ++i)
        out.push_back(a->elementType() == VT_R8 ? static_cast<float>(a->at<double>(i)) : a->at<float>(i));
    return out;
}

// Prefers the processed profile and falls back on the raw one when the processed value is not an
// array.
std::vector<float> ProcessedOrRaw(const Pattern& p) {
    Variant v = p.ProcessedProfile();
    if (!IsArray(v)) v = p.profile();
    return Floats(v);
}

// scipy's Spearman and Pearson of each pair, by the matching tests' script; empty without scipy.
std::map<std::string, std::pair<double, double>> Scipy(
    const std::vector<std::tuple<std::string, std::vector<float>, std::vector<float>>>& pairs, const fs::path& work) {
    std::map<std::string, std::pair<double, double>> out;
    // Tries the import on its own first. An empty map then tells the caller to skip, instead of
    // failing on a machine whose Python has no scipy.
    if (std::system((std::string(TROV_PYTHON) + " -c 'import scipy' >/dev/null 2>&1").c_str()) != 0) return out;
    const fs::path input = work / "pairs.txt";
    {
        // The stream lives in its own block so that the file is closed, and so fully written,
        // before the script reads it.
        std::ofstream f(input);
        // Nine significant digits are enough for a float to be read back as the same value, so the
        // script correlates the same numbers as the library.
        f.precision(9);
        for (const auto& [label, a, b] : pairs) {
            // One line for each pair: the label, a tab, the first profile separated by spaces, a
            // tab, the second profile. The label comes back in the output and becomes the key of
            // the result.
            f << label << '\t';
            for (float v : a) f << v << ' ';
            f << '\t';
            for (float v : b) f << v << ' ';
            f << '\n';
        }
    }
    const std::string command = std::string(TROV_PYTHON) + " '" +
                                (fs::path(TROV_SOURCE_DIR) / "app/matching/tests/scipy_correlations.py").string() +
                                "' '" + input.string() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::string text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string label, rs, r;
        std::getline(fields, label, '\t');
        std::getline(fields, rs, '\t');
        std::getline(fields, r, '\t');
        // The script answers with the label, Spearman's and then Pearson's coefficient, divided by
        // tabs. std::stod throws on a field that is empty or no number, so a broken answer ends
        // the test and is not taken for zero.
        out[label] = {std::stod(rs), std::stod(r)};
    }
    return out;
}

// Runs the dialogs with their real windows installed. Tests of the nearest phase use the two
// databases built here, and tests of the lists open a whole run through Open and reach the windows
// from its menu.
class ReviewWindowsTest : public OneSetReviewTest {
protected:
    void SetUp() override {
        ResultsWindowTestBase::SetUp();
        // A skip in the base's SetUp only returns from that function, so it has to be asked for
        // here before the windows are installed.
        if (IsSkipped()) return;
        InstallReviewDialogWindows();
    }
    // Leftover list windows are deleted at once, before the hooks are removed and the base is torn
    // down. GoogleTest also calls this after a skipped SetUp, so the removal can run when nothing
    // was installed.
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmZTamorphList") delete w;
        RemoveReviewDialogWindows();
        ResultsWindowTestBase::TearDown();
    }

    // A known-phase database and a sample database on one grid, made of the real patterns
    // (processed and peak-searched as a run keeps them), so that every point is compared.
    void MakeCommonGridDatabases() {
        const auto& sources = fixture::SourceProfiles();
        ASSERT_GE(sources.size(), 3u);
        const fixture::SourceProfile& base = sources[0];
        const std::size_t n = base.y.size();
        // Stretches or shrinks a profile to the n points of the first one by picking points,
        // without interpolation. With 4000 source points and n = 2000, point 10 takes source point
        // 20. For the first profile itself the index is unchanged.
        auto onGrid = [&](const fixture::SourceProfile& s) {
            std::vector<float> y(n);
            for (std::size_t i = 0; i < n; ++i) y[i] = s.y[std::min(s.y.size() - 1, i * s.y.size() / n)];
            return y;
        };
        // The fixed seed gives the same noise in every run with the same standard library, so the
        // compared coefficients do not change from one run to the next.
        std::mt19937 random(7);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        auto make = [&](const std::vector<float>& y, const std::string& file) {
            auto p = std::make_unique<Pattern>();
            p->profile(Variant::Array(SafeArray::FromValues(VT_R4, y.data(), static_cast<std::int32_t>(y.size()))));
            p->StartAngle(base.start);
            // The end angle belongs to the last point, so n points span n - 1 steps: 2751 points
            // from 5 in steps of 0.02 end at 5 + 2750 * 0.02 = 60.
            p->EndAngle(base.start + base.step * static_cast<float>(n - 1));
            p->fileName(file);
            float jump = 0.0f;
            PreprocessPattern(false, *p, 0.05f, false, true, true, 0, 1.0f, jump);
            return p;
        };
        const std::vector<float> a = onGrid(sources[0]), b = onGrid(sources[1]), c = onGrid(sources[2]);
        folder_ = Root() / "common";
        fs::create_directories(folder_);
        // The patterns are added in the order A, B, C and so become records 1 to 3. The tests
        // depend on this order when they pass a phase number or expect one as the result.
        known_ = std::make_unique<DataArchive>();
        ASSERT_EQ(known_->NewFile((folder_ / "known.par").string()), 0);
        for (auto [y, name] : {std::pair{a, "A"}, std::pair{b, "B"}, std::pair{c, "C"}})
            ASSERT_EQ(known_->AddPattern(*make(y, std::string("/known/") + name + ".raw"), name), 0);
        // Starts just above zero, so the noise keeps a positive scale even if the profile had no
        // positive point.
        float top = 1e-6f;
        for (float v : a) top = std::max(top, v);
        std::vector<float> mix(n);
        // The sample is 70 % of A and 30 % of B with noise of 2 % of A's highest point, cut off at
        // zero. With a = 1000, b = 200, a top of 1000 and a noise draw of 1 the point is 700 + 60
        // + 20 = 780.
        for (std::size_t i = 0; i < n; ++i)
            mix[i] = std::max(0.0f, 0.7f * a[i] + 0.3f * b[i] + 0.02f * top * noise(random));
        samples_ = std::make_unique<DataArchive>();
        ASSERT_EQ(samples_->NewFile((folder_ / "samples.par").string()), 0);
        ASSERT_EQ(samples_->AddPattern(*make(mix, "/data/mixed sample.raw"), "mixed sample.raw"), 0);
    }

    // Tests use prepare to mark records and write result files for the run, and it is handed the
    // run's folder. A test that opens several runs gives each its own name.
    multiDisplay2* Open(int samples = 6, const std::function<void(const fs::path&)>& prepare = {},
                        const std::string& name = "review") {
        return OpenReviewRun(name, samples, false, prepare);
    }
    // Opens the database file anew instead of asking the window, so it shows what was stored and
    // not what the window holds in memory. A record that cannot be had gives an empty vector.
    std::vector<float> ProcessedOf(int record) const {
        DataArchive db;
        EXPECT_EQ(db.OpenFile(Samples(), false), 0);
        auto p = db.GetPattern(record);
        return p ? Floats(p->ProcessedProfile()) : std::vector<float>{};
    }
    // The answer is queued first because closing the window asks its question inside UnloadForm.
    // Only after FlushDeletes are windows that were marked for later deletion gone, which the
    // QPointer checks after this call need.
    void CloseResultsWindow(multiDisplay2* w) {
        prompter_->QueueMessage(MsgAnswer::No);
        UnloadForm(w);
        FlushDeletes();
    }

    // Owned by the fixture so that they outlive the dialogs, which are locals of the test bodies
    // and are given the databases by reference. Both are null until MakeCommonGridDatabases has
    // run.
    std::unique_ptr<DataArchive> known_, samples_;
};

// ---------------------------------------------------------------- nearest known phase

TEST_F(ReviewWindowsTest, TheNearestPhaseDialogsValuesAreScipys) {
    MakeCommonGridDatabases();
    const std::unique_ptr<Pattern> sample = samples_->GetPattern(1);
    ASSERT_TRUE(sample);
    // Without a peak array the dialog shows zero for its values, as a later test pins down, and
    // there would be nothing to compare with scipy.
    ASSERT_TRUE(IsArray(sample->peaks()));
    // The points the library compares: from the common start, (end - start) * 50 - 1 of them,
    // counted from the decimals the singles stand for (59.98, not 59.9799995).
    const auto held = [](float v) {
        char text[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // float. Reading that text as a double gives the decimal itself. The text has no
        // terminator, hence the explicit end.
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        double d = 0;
        std::from_chars(text, end, d);
        return d;
    };
    const auto compared = [&](const Pattern& p) {
        std::vector<float> y = ProcessedOrRaw(p);
        // From 5 to 60 this is 55 * 50 - 1 = 2749 points, two fewer than the 2751 a step of 0.02
        // gives with both ends included.
        const double points = (held(p.EndAngle()) - held(p.StartAngle())) * 50.0 - 1.0;
        const double whole = std::round(points);
        // A result within rounding error of a whole number is taken as that number, since plain
        // truncation would turn 2748.9999999999 into 2748 and drop a point. Anything else is cut
        // down, so 2749.5 gives 2749.
        const auto count = static_cast<std::size_t>(std::fabs(points - whole) <= 1e-9 * std::max(1.0, std::fabs(points))
                                                        ? whole
                                                        : std::trunc(points));
        // Only ever shortens the profile. One with fewer points than the count stays as it is and
        // is not padded with zeros.
        if (count < y.size()) y.resize(count);
        return y;
    };
    std::vector<std::tuple<std::string, std::vector<float>, std::vector<float>>> pairs;
    // The label is the record number as text, under which scipy's pair of values is looked up
    // again at the end. The sample is always the second profile.
    for (std::int32_t k = 1; k <= known_->count(); ++k)
        pairs.emplace_back(std::to_string(k), compared(*known_->GetPattern(k)), compared(*sample));
    const auto scipy = Scipy(pairs, folder_);
    if (scipy.empty()) GTEST_SKIP() << "scipy is not installed";

    frmNearestPhase dialog;
    // The last argument is the phase to start with, counted from one: 2 appears in the list as
    // position 1, which is "B".
    dialog.setDataSources(*sample, *known_, 2);
    std::map<int, std::pair<std::string, std::string>> shown;  // k -> (lblSpear, lblPara)
    std::string sampleLabel, opening;
    int series = 0;
    qt::testing::ModalAnswers answers;
    // The steps are registered before Show, which does not return until the dialog is closed.
    // Whatever the test wants from the controls is copied into locals here, for the checks that
    // follow.
    answers.Then("frmNearestPhase", [&](QDialog& d) {
        sampleLabel = Text(d, "lblSample");
        opening = Text(d, "lblRankValue");
        auto* list = Child<QComboBox>(d, "cmbPhases");
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->currentIndex(), 1);
        EXPECT_EQ(list->itemText(2).toStdString(), "C");
        for (int k = 1; k <= 3; ++k) {
            // List positions start at zero and records at one, so k = 3 selects position 2. The
            // labels are read only after cmdChange has been clicked for that choice.
            list->setCurrentIndex(k - 1);
            Click(d, "cmdChange");
            shown[k] = {Text(d, "lblSpear"), Text(d, "lblPara")};
        }
        series = Child<graph::Graph>(d, "Graph1")->SeriesCount();
        Click(d, "cmdCancel");
    });
    dialog.Show();
    // Shows that the dialog really came up and the steps ran. Otherwise the copied values would
    // still be their defaults.
    EXPECT_TRUE(answers.done());
    EXPECT_TRUE(dialog.doneCancel);
    EXPECT_EQ(sampleLabel, "mixed sample.raw");
    EXPECT_EQ(series, 2);
    ASSERT_EQ(shown.size(), 3u);
    // Checks in two stages: the library's values against scipy, then the labels against the
    // library's values. A failure thus tells whether the calculation or the display is off.
    for (int k = 1; k <= 3; ++k) {
        const auto [rs, r] = scipy.at(std::to_string(k));
        const NearestPhaseValues v = NearestPhaseMatchValues(*sample, known_->GetPattern(k).get());
        EXPECT_NEAR(v.spearman, rs, 1e-4) << k;
        EXPECT_NEAR(v.parametric, r, 1e-4) << k;
        // The labels are those values to three decimals.
        EXPECT_EQ(shown[k].first, FixedText(v.spearman, 3, UserSeparator())) << k;
        EXPECT_EQ(shown[k].second, FixedText(v.parametric, 3, UserSeparator())) << k;
        // The allowance is half a unit of the third decimal plus the 1e-4 allowed above. If scipy
        // has 0.98755 and the library 0.98745, the label reads 0.987, which is 0.00055 away and
        // still passes.
        EXPECT_NEAR(*NumberFromText(shown[k].first, UserSeparator()), rs, 5e-4 + 1e-4) << k;
    }
    // The opening text was read before the loop changed the selection, so it belongs to phase 2,
    // the one passed to setDataSources.
    EXPECT_EQ(opening, CombinedRankText(NearestPhaseRank(NearestPhaseMatchValues(*sample, known_->GetPattern(2).get()),
                                                         Prefs()),
                                        UserSeparator()));
}

TEST_F(ReviewWindowsTest, TheNearestPhaseDialogsButtons) {
    MakeCommonGridDatabases();
    const std::unique_ptr<Pattern> sample = samples_->GetPattern(1);
    // One way to leave the dialog: the steps, the answers to the confirmation in order, and what
    // must be left behind. The last field counts the confirmations, which a repeated OK raises
    // above one.
    struct Case {
        const char* what;
        std::function<void(QDialog&)> act;
        std::vector<MsgAnswer> answers;
        bool doneCancel;
        std::int16_t result;
        std::size_t questions;
    };
    // Each case starts at phase 2. Only another phase confirmed with Yes gives a result, its
    // number counted from one, so position 2 gives 3. OK without a change, No, Cancel and the
    // close box all leave doneCancel true and the result at -1.
    const std::vector<Case> cases = {
        {"OK unchanged", [](QDialog& d) { Click(d, "cmdOK"); }, {}, true, -1, 0},
        {"another, Yes",
         [](QDialog& d) {
             Child<QComboBox>(d, "cmbPhases")->setCurrentIndex(2);
             Click(d, "cmdOK");
         },
         {MsgAnswer::Yes}, false, 3, 1},
        {"another, No",
         [](QDialog& d) {
             Child<QComboBox>(d, "cmbPhases")->setCurrentIndex(0);
             Click(d, "cmdOK");
         },
         {MsgAnswer::No}, true, -1, 1},
        {"another, Cancel keeps it open, then Yes",
         [](QDialog& d) {
             // The first OK uses up the Cancel answer and returns with the dialog still open and
             // the new choice kept. The second OK asks again and gets Yes, so two questions are
             // expected.
             auto* list = Child<QComboBox>(d, "cmbPhases");
             list->setCurrentIndex(0);
             Click(d, "cmdOK");
             EXPECT_TRUE(d.isVisible());
             EXPECT_EQ(list->currentIndex(), 0);
             Click(d, "cmdOK");
         },
         {MsgAnswer::Cancel, MsgAnswer::Yes}, false, 1, 2},
        {"Cancel", [](QDialog& d) { Click(d, "cmdCancel"); }, {}, true, -1, 0},
        {"the close box", [](QDialog& d) { d.close(); }, {}, true, -1, 0},
    };
    for (const Case& c : cases) {
        frmNearestPhase dialog;
        dialog.setDataSources(*sample, *known_, 2);
        for (MsgAnswer a : c.answers) prompter_->QueueMessage(a);
        // The prompter's list grows over all the cases, so the number before Show is kept and only
        // the difference is compared.
        const std::size_t asked = prompter_->asked().size();
        qt::testing::ModalAnswers answers;
        answers.Then("frmNearestPhase", c.act);
        dialog.Show();
        EXPECT_TRUE(answers.done()) << c.what;
        EXPECT_EQ(dialog.doneCancel, c.doneCancel) << c.what;
        EXPECT_EQ(dialog.result, c.result) << c.what;
        EXPECT_EQ(prompter_->asked().size(), asked + c.questions) << c.what;
        if (c.questions > 0) {
            EXPECT_EQ(prompter_->asked().back().text, frmNearestPhase::kConfirm) << c.what;
        }
        // An answer left in the queue would be given to the next case's question, so each case
        // must use up its own.
        EXPECT_EQ(prompter_->pending(), 0u) << c.what;
    }
}

TEST_F(ReviewWindowsTest, WithoutPeaksTheValuesAreZeroOverTheWeights) {
    MakeCommonGridDatabases();
    const std::unique_ptr<Pattern> sample = samples_->GetPattern(1);
    // Replaces the peaks by a plain number, which is no array, so the sample counts as one without
    // a peak list. The profile itself is left as it was.
    sample->item("Peaks", Variant::I2(0));
    frmNearestPhase dialog;
    dialog.setDataSources(*sample, *known_, 1);
    std::map<std::string, std::string> labels;
    qt::testing::ModalAnswers answers;
    answers.Then("frmNearestPhase", [&](QDialog& d) {
        for (const char* name : {"lblRankValue", "lblSpear", "lblPara", "lblKS", "lblparaPeaks", "Label3", "Label9"})
            labels[name] = Text(d, name);
        Click(d, "cmdCancel");
    });
    dialog.Show();
    EXPECT_EQ(labels["lblRankValue"], "0.000 / 1.000");
    for (const char* name : {"lblSpear", "lblPara", "lblKS", "lblparaPeaks"}) EXPECT_EQ(labels[name], "0.000") << name;
    EXPECT_EQ(labels["Label3"], "Overall Rank:");
    EXPECT_EQ(labels["Label9"], "(Blue)");
}

TEST_F(ReviewWindowsTest, NoKnownPhaseShowsNothing) {
    MakeCommonGridDatabases();
    DataArchive empty;
    ASSERT_EQ(empty.NewFile((folder_ / "none.par").string()), 0);
    frmNearestPhase dialog;
    dialog.setDataSources(*samples_->GetPattern(1), empty, 1);
    qt::testing::ModalAnswers answers;
    // These steps are expected never to run, since Show must return without opening the dialog,
    // and done() is checked to be false. The reject keeps the test from hanging should the dialog
    // appear after all.
    answers.Then("frmNearestPhase", [](QDialog& d) { d.reject(); });
    dialog.Show();
    EXPECT_FALSE(answers.done());
    EXPECT_TRUE(dialog.doneCancel);
}

// ---------------------------------------------------------------- the choosers

TEST_F(ReviewWindowsTest, TheChoosersButtonsCaptionsAndCancel) {
    // An empty button name stands for the close box. The result is false both for the second
    // button and for a cancel, so doneCancel has to be looked at before the result means anything.
    struct Case {
        const char* button;
        bool doneCancel, result;
    };
    for (const Case& c : {Case{"cmdCryst", false, true}, Case{"cmdNonCryst", false, false},
                          Case{"cmdCancel", true, false}, Case{"", true, false}}) {
        frmZTcrystOverride chooser;
        // The texts are fields of the chooser and have to be set before Show. An untouched chooser
        // keeps its own texts, which is checked after this loop.
        chooser.cmdCryst = "Mixture";
        chooser.cmdNonCryst = "Single Phase";
        chooser.Label1 = "Mark the selected pattern as a mixture or a single phase:";
        std::map<std::string, std::string> texts;
        std::string title;
        qt::testing::ModalAnswers answers;
        answers.Then("frmZTcrystOverride", [&](QDialog& d) {
            for (const char* name : {"Label1", "cmdCryst", "cmdNonCryst", "cmdCancel"}) texts[name] = Text(d, name);
            title = d.windowTitle().toStdString();
            if (*c.button) {
                Click(d, c.button);
            } else {
                d.close();
            }
        });
        const std::size_t asked = prompter_->asked().size();
        chooser.Show();
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(prompter_->asked().size(), asked);
        EXPECT_EQ(chooser.doneCancel, c.doneCancel) << c.button;
        EXPECT_EQ(chooser.result, c.result) << c.button;
        EXPECT_EQ(texts["cmdCryst"], "Mixture");
        EXPECT_EQ(texts["cmdNonCryst"], "Single Phase");
        EXPECT_EQ(texts["Label1"], "Mark the selected pattern as a mixture or a single phase:");
        EXPECT_EQ(title, AppTitle());
    }
    // Its own texts.
    frmZTcrystOverride own;
    std::string label, first;
    qt::testing::ModalAnswers answers;
    answers.Then("frmZTcrystOverride", [&](QDialog& d) {
        label = Text(d, "Label1");
        first = Text(d, "cmdCryst");
        Click(d, "cmdCryst");
    });
    own.Show();
    EXPECT_EQ(label, frmZTcrystOverride::kLabel);
    EXPECT_EQ(first, "Crystalline");
    EXPECT_TRUE(own.result);

    // The same rule as for the other chooser: true is the original, false the modified version,
    // and false also stands beside doneCancel when nothing was chosen.
    for (const Case& c : {Case{"cmdOriginal", false, true}, Case{"cmdModified", false, false},
                          Case{"cmdCancel", true, false}, Case{"", true, false}}) {
        frmZTrevertDendro revert;
        std::string title, text;
        qt::testing::ModalAnswers more;
        more.Then("frmZTrevertDendro", [&](QDialog& d) {
            title = d.windowTitle().toStdString();
            text = Text(d, "Label1");
            if (*c.button) {
                Click(d, c.button);
            } else {
                d.close();
            }
        });
        revert.Show();
        EXPECT_TRUE(more.done());
        EXPECT_EQ(title, "Revert...");
        EXPECT_EQ(text, "Revert the dendrogram cut-level and clusters to original or last-saved user modified version?");
        EXPECT_EQ(revert.doneCancel, c.doneCancel) << c.button;
        EXPECT_EQ(revert.result, c.result) << c.button;
    }
}

TEST_F(ReviewWindowsTest, TheReportOptionsOpenAsDesignedAndTheirCloseBoxIsCancel) {
    for (const char* how : {"cmdOK", "cmdCancel", "close"}) {
        frmZTreportOpts options;
        // This class is the dialog itself, so its controls can be read before it is shown. A new
        // object for each way of closing makes sure the designed defaults are seen each time.
        EXPECT_EQ(options.windowTitle(), "Report Writer Options");
        EXPECT_TRUE(options.opt1_0->isChecked());
        EXPECT_FALSE(options.opt1_1->isChecked());
        EXPECT_TRUE(options.chk1->isChecked());
        EXPECT_TRUE(options.chk2->isChecked());
        EXPECT_EQ(Child<QGroupBox>(options, "Frame1")->title(), "Options");
        EXPECT_EQ(Text(options, "Label1"),
                  "Please select from the following options for the automatically generated report:");
        // rfind with position 0 can only match at the start of the text, so this checks the
        // beginning of the note and not its whole wording.
        EXPECT_EQ(Text(options, "Label2").rfind("N.B. After clicking OK", 0), 0u);
        EXPECT_EQ(Child<QRadioButton>(options, "opt1_1")->parentWidget()->objectName(), "Frame1");
        // The timer is set before exec and fires once exec's event loop is running, since exec
        // blocks until the dialog closes. The dialog is also the timer's context, and it outlives
        // the call because it is a local of the loop.
        QTimer::singleShot(0, &options, [&options, how] {
            if (std::string(how) == "close") options.close();
            else Click(options, how);
        });
        options.exec();
        EXPECT_EQ(options.doneCancel, std::string(how) != "cmdOK") << how;
    }
}

// ---------------------------------------------------------------- non-crystalline samples

TEST_F(ReviewWindowsTest, TheNonCrystallineListShowsWithoutWaitingAndOverridesByPosition) {
    // Three of the six samples are marked as not crystalline. Records 2 and 6 get a stored
    // indicator, while record 5 gets none, so its value has to come from its amorphous model.
    multiDisplay2* w = Open(6, [this](const fs::path&) {
        SetItem(2, "crystalline", Variant::I2(0));
        SetItem(2, "amorphIndicator", Variant::R4(7.25f));
        SetItem(5, "crystalline", Variant::I2(0));
        SetItem(6, "crystalline", Variant::I2(0));
        SetItem(6, "amorphIndicator", Variant::R4(0.02f));
        // Record 7 carries record 5's name: the override must reach record 5 only.
        DataArchive db;
        ASSERT_EQ(db.OpenFile(Samples(), true), 0);
        auto p = db.GetPattern(1);
        ASSERT_EQ(db.AddPattern(*p, "sample_5.raw"), 0);
    });
    w->Menu("mnuListAmorphous")->trigger();  // returns at once: the window is modeless
    // A QPointer turns null when the window is deleted, which is how the closing is checked
    // further down. A plain pointer would dangle there.
    QPointer<QWidget> list = VisibleWindow("frmZTamorphList");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle().toStdString(), AmorphListWindow::kCaption);
    EXPECT_FALSE(list->isModal());
    auto* grid = Child<QTableWidget>(*list, "grid");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "Indicator");
    EXPECT_EQ(Cell(*grid, 0, 0), "2");
    EXPECT_EQ(Cell(*grid, 0, 1), "sample_2.raw");
    // The stored 7.25 is shown with one decimal and two digits before the point. It is exactly a
    // half, and the half goes up to 07.3. The 0.02 of record 6 becomes 00.0.
    EXPECT_EQ(Cell(*grid, 0, 3), "07.3");
    EXPECT_EQ(Cell(*grid, 2, 3), "00.0");
    // Sample 5's indicator is its amorphous model's, to two decimals, shown with one.
    {
        auto p = w->mSampleDB->GetPattern(5);
        // The value is rounded twice, and the order matters: 3.446 becomes 3.45 and then 3.5 when
        // halves go up, where a single rounding would give 3.4. A fixed point is used for this
        // step, whatever the user's separator is.
        const double model = *NumberFromText(FixedText(ToSingle(p->AmorphousModel(false)), 2, '.'), '.');
        EXPECT_EQ(Cell(*grid, 1, 3), AmorphIndicatorText(model, UserSeparator()));
    }
    EXPECT_FALSE(Child<QPushButton>(*list, "cmdListReport")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(*list, "chkShowRemoved")->isChecked());
    EXPECT_EQ(Text(*list, "lblSample"), "sample_2.raw");
    EXPECT_EQ(Child<graph::Graph>(*list, "Graph1")->SeriesCount(), 2);

    // The second sample, drawn with the area of its indicator; then overridden to crystalline.
    auto* window = static_cast<AmorphListWindow*>(list.data());
    Child<QCheckBox>(*list, "chkShowRemoved")->setChecked(true);
    // The window's own handler counts rows from one below the header, unlike Cell, so row 2 is the
    // second sample listed, record 5.
    window->grid_Click(2);
    EXPECT_EQ(window->currentRecord(), 5);
    const std::vector<float> profileBefore = ProcessedOf(5);
    // Two empty vectors would compare equal later and prove nothing about the stored profile.
    ASSERT_FALSE(profileBefore.empty());
    {
        qt::testing::ModalAnswers answers;
        // Cancelling the chooser must leave the record unwritten. The steps are registered first
        // because the click on cmdOverride comes back only when the chooser is closed.
        answers.Then("frmZTcrystOverride", [](QDialog& d) { Click(d, "cmdCancel"); });
        Click(*list, "cmdOverride");
        EXPECT_TRUE(answers.done());
        EXPECT_EQ(Item(5, "crystalline"), "0");
    }
    {
        qt::testing::ModalAnswers answers;
        answers.Then("frmZTcrystOverride", [](QDialog& d) { Click(d, "cmdCryst"); });
        Click(*list, "cmdOverride");
        EXPECT_TRUE(answers.done());
    }
    EXPECT_EQ(Item(5, "crystalline"), "1");
    // Record 7 was copied from record 1, which has no such item. An override that looked the
    // sample up by name instead of by position could have written it here.
    EXPECT_EQ(Item(7, "crystalline"), "<missing>");
    // The drawing's smoothing and background stay in the window.
    EXPECT_EQ(ProcessedOf(5), profileBefore);
    EXPECT_EQ(grid->rowCount(), 3);  // listed until the window opens again

    // A second list is a new window; both close with the results window.
    w->Menu("mnuListAmorphous")->trigger();
    // Each comparison adds 0 or 1, so this counts the visible windows of that name. VisibleWindow
    // could not tell one from two.
    int open = 0;
    for (QWidget* t : QApplication::topLevelWidgets()) open += t->objectName() == "frmZTamorphList" && t->isVisible();
    EXPECT_EQ(open, 2);
    // Closing the first list and flushing its deletion leaves one window of that name, so the next
    // search is sure to find the second.
    Click(*list, "cmdOK");
    FlushDeletes();
    EXPECT_FALSE(list);
    QPointer<QWidget> second = VisibleWindow("frmZTamorphList");
    ASSERT_TRUE(second);
    CloseResultsWindow(w);
    EXPECT_FALSE(second);
}

TEST_F(ReviewWindowsTest, NoNonCrystallineSampleShowsOnlyTheMessage) {
    multiDisplay2* w = Open();
    // The message box needs its answer queued before the menu command, which shows it before
    // returning.
    prompter_->QueueMessage(MsgAnswer::OK);
    w->Menu("mnuListAmorphous")->trigger();
    EXPECT_EQ(prompter_->messages().back(), frmZTamorphList::kNone);
    EXPECT_EQ(VisibleWindow("frmZTamorphList"), nullptr);
}

// ---------------------------------------------------------------- mixtures

TEST_F(ReviewWindowsTest, TheMixturesWindowShowsTheTableEditsAndTheResidual) {
    multiDisplay2* w = Open(6, [this](const fs::path& folder) {
        SetItem(3, "possMixture", Variant::I2(1));
        SetItem(4, "possMixture", Variant::I2(1));
        // The file has a block for each mixture: the sample's record number alone, then a line for
        // each known phase with its number, its percentage and a further value, divided by tabs.
        // Sample 4 has only zero percentages, which is the case without phases.
        fixture::WriteText(folder / "QuantitativeResults.dat",
                           "3\n1\t60\t0\n2\t30\t0\n3\t10\t0\n4\n1\t0\t0\n2\t0\t0\n3\t0\t0\n");
    });
    w->Menu("mnuListMixtures")->trigger();
    QPointer<QWidget> window = VisibleWindow("frmZTExamineMixtures");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Examine Mixtures");
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(ExamineMixturesDialog().numMixtures, 2);
    auto* grid = Child<QTableWidget>(*window, "grid");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(Cell(*grid, 0, 0), "3");
    EXPECT_EQ(Cell(*grid, 0, 1), "sample_3.raw");
    auto* results = Child<QTableWidget>(*window, "gridResults");
    EXPECT_EQ(results->parentWidget()->objectName(), "frmSelectedPat");
    ASSERT_EQ(results->rowCount(), 3);
    // The last column keeps the percentage as the file has it, while the second shows it with two
    // decimals. Edits change the second column only, so the two differ from then on.
    const std::vector<std::vector<std::string>> expected = {
        {"RefA", "60.00", "0.00", "60"}, {"RefB", "30.00", "0.00", "30"}, {"RefC", "10.00", "0.00", "10"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(Cell(*results, r, c), expected[r][c]) << r << c;
    EXPECT_EQ(results->horizontalHeaderItem(1)->text(), "Percent");
    EXPECT_FALSE(Child<QPushButton>(*window, "cmdAddReport")->isEnabled());
    EXPECT_EQ(Child<graph::Graph>(*window, "Graph1")->SeriesCount(), 2);

    // A sample without phases shows the header alone; back to the first.
    auto* mixtures = static_cast<ExamineMixturesWindow*>(window.data());
    mixtures->grid_Click(2);
    EXPECT_EQ(results->rowCount(), 0);
    mixtures->grid_Click(1);
    ASSERT_EQ(results->rowCount(), 3);

    // Editing only while allowed; refused answers leave the cell.
    const std::size_t asked = prompter_->asked().size();
    // The handler counts rows from one below the header but columns from zero, so (1, 1) is
    // Cell(0, 1). With the check box off it must not even ask for a value.
    mixtures->gridResults_DblClick(1, 1);
    EXPECT_EQ(prompter_->asked().size(), asked);
    Child<QCheckBox>(*window, "chkAllowEdit")->setChecked(true);
    // Zero, a negative number, a number above 100 and a text that is no number are all turned down
    // without an answer to a message being queued. Each round uses up its one input.
    for (const char* refused : {"0", "-1", "101", "x"}) {
        prompter_->QueueInput(std::string(refused));
        mixtures->gridResults_DblClick(1, 1);
        EXPECT_EQ(Cell(*results, 0, 1), "60.00") << refused;
    }
    // An accepted answer is kept as it was typed, so "0.0" and "100" are not brought to two
    // decimals as the file's values were.
    prompter_->QueueInput("0.0");
    mixtures->gridResults_DblClick(1, 1);
    EXPECT_EQ(Cell(*results, 0, 1), "0.0");
    prompter_->QueueInput("100");
    mixtures->gridResults_DblClick(2, 1);
    EXPECT_EQ(Cell(*results, 1, 1), "100");
    EXPECT_EQ(Cell(*results, 0, 3), "60");  // the residual still reads the raw column
    EXPECT_EQ(prompter_->pending(), 0u);

    // "View Residual..." gives the residual window the three components, without its database command.
    bool addOff = false;
    std::size_t points = 0;
    {
        qt::testing::ModalAnswers answers;
        // The residual window opens modally from the click, so its state is copied out here before
        // it is dismissed.
        answers.Then("frmResidual", [&](QDialog& d) {
            auto& residual = static_cast<frmResidual&>(d);
            addOff = !residual.cmdAddToDatabase->isEnabled();
            points = residual.data().calculated.size();
            d.reject();
        });
        Click(*window, "cmdResidual");
        EXPECT_TRUE(answers.done());
    }
    EXPECT_TRUE(addOff);
    EXPECT_GT(points, 0u);
    const auto phases = mixtures->model().ResidualPhases();
    ASSERT_TRUE(phases);
    ASSERT_EQ(phases->size(), 3u);
    // The first cell now shows 0.0, yet the coefficient is still 60, because the phases are taken
    // from the raw column and not from the edited one.
    EXPECT_FLOAT_EQ((*phases)[0].coefficient, 60.0f);
    EXPECT_EQ((*phases)[2].record, 3);

    // The report writer fills the program's dialog unseen: the window keeps its rows.
    ExamineMixturesDialog().UpdateDisplay(4);
    EXPECT_TRUE(ExamineMixturesDialog().gridResults.empty());
    // The third row can still be edited although the program's dialog has just been emptied, so
    // the window works on rows of its own.
    prompter_->QueueInput("50");
    mixtures->gridResults_DblClick(3, 1);
    EXPECT_EQ(Cell(*results, 2, 1), "50");
    EXPECT_EQ(Cell(*results, 0, 1), "0.0");
    // Opening it again while open brings the same window forward, as it was.
    w->Menu("mnuListMixtures")->trigger();
    EXPECT_EQ(VisibleWindow("frmZTExamineMixtures"), window.data());
    EXPECT_EQ(Cell(*results, 0, 1), "0.0");
    // It closes with its run's window, which leaves the program's dialog no database.
    CloseResultsWindow(w);
    EXPECT_FALSE(window);
    EXPECT_EQ(ExamineMixturesDialog().samples(), nullptr);
}

TEST_F(ReviewWindowsTest, AResultsFileThatDoesNotReadClosesTheMixturesWindowSilently) {
    int run = 0;
    // The three cases are no file at all, a percentage that is no number in the second line, and a
    // block that ends after the first of three phases. The empty text stands for the missing file.
    for (const char* text : {"", "3\n1\t60\t0\n2\tx\t0\n3\t10\t0\n", "3\n1\t60\t0\n"}) {
        multiDisplay2* w = Open(
            6,
            [this, text](const fs::path& folder) {
                SetItem(3, "possMixture", Variant::I2(1));
                if (*text) fixture::WriteText(folder / "QuantitativeResults.dat", text);
                else fs::remove(folder / "QuantitativeResults.dat");
            },
            "run" + std::to_string(++run));
        // The count before the command is compared with the count after it, so a message shown
        // while the run was being opened does not matter.
        const std::size_t shown = prompter_->messages().size();
        w->Menu("mnuListMixtures")->trigger();
        EXPECT_EQ(VisibleWindow("frmZTExamineMixtures"), nullptr) << text;
        EXPECT_TRUE(ExamineMixturesDialog().doneCancel) << text;
        EXPECT_EQ(prompter_->messages().size(), shown) << text;
        // Each run is closed before the next opens, so a window found by name can only belong to
        // the current run.
        CloseResultsWindow(w);
    }
}

TEST_F(ReviewWindowsTest, NoPossibleMixtureShowsOnlyTheMessage) {
    multiDisplay2* w = Open();
    prompter_->QueueMessage(MsgAnswer::OK);
    w->Menu("mnuListMixtures")->trigger();
    EXPECT_EQ(prompter_->messages().back(), frmZTExamineMixtures::kNone);
    EXPECT_EQ(VisibleWindow("frmZTExamineMixtures"), nullptr);
}

}  // namespace

namespace {

// Each window as the user sees it, kept when TROV_REVIEW_SHOTS names a folder (run under Xvfb).
TEST_F(ReviewWindowsTest, Pictures) {
    const char* shots = std::getenv("TROV_REVIEW_SHOTS");
    if (!shots) GTEST_SKIP() << "set TROV_REVIEW_SHOTS to a folder to keep pictures";
    const fs::path folder(shots);
    fs::create_directories(folder);
    auto save = [&](QWidget& w, const char* name) {
        // Lets pending layout and paint events run before the window is grabbed, so that the
        // picture shows its finished state.
        QApplication::processEvents();
        w.grab().save(QString::fromStdString((folder / (std::string(name) + ".png")).string()));
    };
    MakeCommonGridDatabases();
    {
        const std::unique_ptr<Pattern> sample = samples_->GetPattern(1);
        frmNearestPhase dialog;
        dialog.setDataSources(*sample, *known_, 1);
        qt::testing::ModalAnswers answers;
        answers.Then("frmNearestPhase", [&](QDialog& d) {
            save(d, "nearest_phase");
            d.reject();
        });
        dialog.Show();
    }
    {
        frmZTcrystOverride chooser;
        chooser.cmdCryst = "Mixture";
        chooser.cmdNonCryst = "Single Phase";
        chooser.Label1 = "Mark the selected pattern as a mixture or a single phase:";
        qt::testing::ModalAnswers answers;
        answers.Then("frmZTcrystOverride", [&](QDialog& d) {
            save(d, "cryst_override_mixture");
            d.reject();
        });
        chooser.Show();
        frmZTcrystOverride rerun;
        rerun.cmdCryst = "Use Default";
        rerun.cmdNonCryst = "Change Folder";
        rerun.Label1 = "Are you sure?\r\nThe entire analysis will be re-run using only patterns currently selected in "
                       "the display.\r\nBy default, the output files from this will be stored in a subdirectory of "
                       "the current output folder.";
        // The same answers object serves the dialogs one after the other. Each set of steps is
        // added before its own Show, which blocks until the steps reject the dialog.
        answers.Then("frmZTcrystOverride", [&](QDialog& d) {
            save(d, "cryst_override_rerun");
            d.reject();
        });
        rerun.Show();
        frmZTrevertDendro revert;
        answers.Then("frmZTrevertDendro", [&](QDialog& d) {
            save(d, "revert_dendro");
            d.reject();
        });
        revert.Show();
        frmZTreportOpts options;
        // Shown without exec, so it does not block and needs no prepared steps. It disappears when
        // the block ends.
        options.show();
        save(options, "report_options");
    }
    multiDisplay2* w = Open(6, [this](const fs::path& f) {
        SetItem(2, "crystalline", Variant::I2(0));
        SetItem(5, "crystalline", Variant::I2(0));
        SetItem(3, "possMixture", Variant::I2(1));
        SetItem(4, "possMixture", Variant::I2(1));
        // Unlike the other tests' files, this one gives values in the third column and a second
        // sample with two phases above zero, so both columns have something to show.
        fixture::WriteText(f / "QuantitativeResults.dat",
                           "3\n1\t60\t0.5\n2\t30\t1.2\n3\t10\t0.4\n4\n1\t0\t0\n2\t55\t0\n3\t45\t0\n");
    });
    w->Menu("mnuListAmorphous")->trigger();
    if (QWidget* list = VisibleWindow("frmZTamorphList")) {
        Child<QCheckBox>(*list, "chkShowRemoved")->setChecked(true);
        static_cast<AmorphListWindow*>(list)->grid_Click(2);
        save(*list, "amorph_list");
    }
    w->Menu("mnuListMixtures")->trigger();
    if (QWidget* mixtures = VisibleWindow("frmZTExamineMixtures")) save(*mixtures, "mixtures");
}

}  // namespace

namespace {

TEST_F(ReviewWindowsTest, TheMixturesWindowClosesByOkCancelAndItsCloseBox) {
    multiDisplay2* w = Open(6, [this](const fs::path& folder) {
        SetItem(3, "possMixture", Variant::I2(1));
        fixture::WriteText(folder / "QuantitativeResults.dat", "3\n1\t60\t0\n2\t30\t0\n3\t10\t0\n");
    });
    for (const char* how : {"cmdOK", "cmdCancel", "close", "escape"}) {
        // The program has one mixtures dialog for all the turns, so the -1 left by the OK turn
        // would still stand in the later ones if it were not reset.
        ExamineMixturesDialog().result = 0;
        w->Menu("mnuListMixtures")->trigger();
        QPointer<QWidget> window = VisibleWindow("frmZTExamineMixtures");
        ASSERT_TRUE(window) << how;
        EXPECT_FALSE(ExamineMixturesDialog().doneCancel) << how;
        const std::string h = how;
        if (h == "close") {
            window->close();
        } else if (h == "escape") {
            // Calls reject directly, which is what QDialog does by default on the Escape key, so
            // no key event and no keyboard focus are needed offscreen.
            static_cast<QDialog*>(window.data())->reject();
        } else {
            Click(*window, how);
        }
        // The window is deleted later, not inside the click or close. Without this the QPointer
        // would still be set and the next turn could find the old window.
        FlushDeletes();
        EXPECT_FALSE(window) << how;
        EXPECT_TRUE(ExamineMixturesDialog().doneCancel) << how;
        // Only OK sets the result to -1. The doneCancel flag is true after each way of closing, OK
        // included, so it cannot be used to tell them apart.
        EXPECT_EQ(ExamineMixturesDialog().result, h == "cmdOK" ? -1 : 0) << how;
    }
}

}  // namespace

namespace {

TEST_F(ReviewWindowsTest, AnEmptySampleDatabaseOpensNeitherListAndSaysNothing) {
    MakeCommonGridDatabases();
    DataArchive empty;
    ASSERT_EQ(empty.NewFile((folder_ / "empty.par").string()), 0);
    const std::size_t asked = prompter_->asked().size();
    frmZTamorphList list;
    // The two dialogs are driven directly here, without a results window. An empty database has to
    // end Show without a window and without a question, unlike a run that has samples but none
    // that qualifies, which gets a message.
    list.setDataSources(empty, 1);
    list.Show();
    frmZTExamineMixtures& mixtures = ExamineMixturesDialog();
    mixtures.setDataSources(empty, 1, *known_, folder_.string() + "/");
    mixtures.Show();
    EXPECT_TRUE(mixtures.doneCancel);
    EXPECT_EQ(prompter_->asked().size(), asked);
    EXPECT_EQ(VisibleWindow("frmZTamorphList"), nullptr);
    EXPECT_EQ(VisibleWindow("frmZTExamineMixtures"), nullptr);
}

}  // namespace

namespace {

TEST_F(ReviewWindowsTest, AnOverrideThatCannotBeWrittenSaysSo) {
    multiDisplay2* w = Open(6, [this](const fs::path&) { SetItem(2, "crystalline", Variant::I2(0)); });
    // Puts a database opened without write access in place of the window's own, so the list can
    // still be read but storing the override fails. This has to happen before the list is opened
    // from the menu.
    w->mSampleDB = std::make_unique<DataArchive>();
    ASSERT_EQ(w->mSampleDB->OpenFile(Samples(), false), 0);
    w->Menu("mnuListAmorphous")->trigger();
    QWidget* list = VisibleWindow("frmZTamorphList");
    ASSERT_TRUE(list);
    // Queued for the failure message, which follows the chooser inside the same click. The list
    // opens on its first sample, record 2, so no row has to be chosen before the override.
    prompter_->QueueMessage(MsgAnswer::OK);
    qt::testing::ModalAnswers answers;
    answers.Then("frmZTcrystOverride", [](QDialog& d) { Click(d, "cmdCryst"); });
    Click(*list, "cmdOverride");
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(prompter_->messages().back(), frmZTamorphList::kOverrideFailure);
    EXPECT_EQ(Item(2, "crystalline"), "0");
}

}  // namespace
