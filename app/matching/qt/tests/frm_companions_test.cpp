// The matching window's companions offscreen, on patterns made from the real instrument files
// and answered by the scripted prompter: the residual window, the missing-phase check, the
// difference plot and the peak-by-peak comparison.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>

#include <cmath>
#include <set>

#include "app/core/variant_convert.h"
#include "app/matching/peak_comparison.h"
#include "app/matching/peak_matching.h"
#include "app/matching/qt/frm_difference.h"
#include "app/matching/qt/frm_graph_peek.h"
#include "app/matching/qt/frm_match.h"
#include "app/matching/qt/frm_residual.h"
#include "app/matching/tests/real_patterns.h"
#include "app/options/current_options.h"
#include "app/shell/tests/shell_test_support.h"
#include "graph/graph.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/testing/modal_answers.h"

namespace trov::app::test {
namespace {

using trov::qt::testing::ModalAnswers;

// An accepted file dialog with one file in it. The filter index is part of the answer because the
// exports look at it: for the residual, 1 writes the full difference and 2 the positive part.
FileDialogResult Chosen(const std::filesystem::path& path, int filterIndex) {
    FileDialogResult r;
    r.accepted = true;
    r.files = {path.string()};
    r.filterIndex = filterIndex;
    return r;
}

// Splits at CR LF only and drops whatever follows the last one, so the size of the result is the
// number of properly ended lines. A file written with bare line feeds would give an empty list.
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) break;
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// A variant that does not convert to an array of singles gives an empty vector, which the size
// checks of the callers then catch.
std::vector<float> Floats(const Variant& v) {
    const auto values = ArraySingles(v);
    return values ? *values : std::vector<float>{};
}

// A real pattern's processed profile over 22 .. 100 (3901 points), scaled to a largest value of 1.
std::vector<float> Component(const std::string& file) {
    for (const auto& r : RealPatterns()) {
        if (r.file != file) continue;
        const std::vector<float> all = Floats(r.pattern->ProcessedProfile());
        // The points lie 0.02 apart, hence the factor 50: a pattern that starts at 10 has its x =
        // 22 at index 600. The product is rounded because it can fall just short of the whole
        // number in single precision.
        const auto first = static_cast<std::size_t>(std::lround((22.0f - r.pattern->StartAngle()) * 50.0f));
        // From 22 to 100 there are 78 * 50 + 1 = 3901 points. A shorter pattern gives an empty
        // vector, on which SetUp skips the test.
        if (all.size() < first + 3901) return {};
        std::vector<float> out(all.begin() + static_cast<std::ptrdiff_t>(first),
                               all.begin() + static_cast<std::ptrdiff_t>(first + 3901));
        const float top = *std::max_element(out.begin(), out.end());
        for (float& y : out) y /= top;
        return out;
    }
    return {};
}

// Makes a pattern from bare values, with the same data as raw and as processed profile. The end
// follows from the length: 3901 points from 22 give 22 + 3900 / 50 = 100. The peak search comes
// last, when profile and range are in place.
std::unique_ptr<Pattern> Phase(const std::vector<float>& y, const std::string& file, float start = 22.0f) {
    auto p = std::make_unique<Pattern>();
    const Variant data = Variant::Array(SafeArray::FromValues(VT_R4, y.data(), static_cast<std::int32_t>(y.size())));
    p->profile(data);
    p->ProcessedProfile(data);
    p->StartAngle(start);
    p->EndAngle(start + static_cast<float>(y.size() - 1) / 50.0f);
    p->fileName(file);
    p->ChemicalName(file);
    std::int16_t mode = 0;
    p->PeakSearch(0.05f, mode);
    return p;
}

// Keeps three real profiles on one common axis, from which the tests mix samples whose composition
// is known beforehand.
class CompanionTest : public ShellTest {
protected:
    // The options are unloaded here and in TearDown, because some tests change the options
    // dialog's controls and the next test must not start from those values. The skip at the end
    // keeps the test body from running, while TearDown still runs.
    void SetUp() override {
        ShellTest::SetUp();
        UnloadOptions();
        MDIMain::Instance().resize(1200, 1000);
        prompter_ = std::make_shared<ScriptedPrompter>();
        SetPrompter(prompter_);
        a_ = Component("Cu3Au-1.raw");
        b_ = Component("xy_text.txt");
        c_ = Component("1517474.cif");
        if (a_.empty() || b_.empty() || c_.empty()) GTEST_SKIP() << "real patterns missing in " << RealDataDir();
    }
    void TearDown() override {
        UnloadOptions();
        ShellTest::TearDown();
    }

    // Opens a matching window on one record of the database, counted from 1. The data sources are
    // set before the window is shown, and the events are processed so that the controls are laid
    // out when the test begins to use them.
    frmMatch* Open(std::shared_ptr<DataArchive> db, short record) {
        std::shared_ptr<Pattern> sample(db->GetPattern(record).release());
        auto* w = new frmMatch;
        w->setDataSources(sample, db, record);
        MDIMain::Instance().ShowChild(w);
        QCoreApplication::processEvents();
        return w;
    }

    // Finds a record's grid row by its id rather than by a fixed number, since the rows move with
    // the ranking. Rows count from 1, and -1 means that the record is not listed.
    int RowOf(const frmMatch& w, const std::string& id) const {
        for (int row = 1; row < w.GridRows(); ++row)
            if (w.results.RowId(row) == id) return row;
        return -1;
    }

    // Adds the three profiles point by point. One index serves all of them because each holds the
    // same 3901 points. The sum is not scaled, so its largest value need not be 1.
    std::vector<float> Mix(float wa, float wb, float wc) const {
        std::vector<float> mix(a_.size());
        for (std::size_t k = 0; k < mix.size(); ++k) mix[k] = wa * a_[k] + wb * b_[k] + wc * c_[k];
        return mix;
    }

    // Counts the files in the system's temporary folder whose names begin with "trov_res_". The
    // folder is shared with other runs, so tests compare the count before and after instead of
    // expecting 0.
    std::size_t LeftOverFiles() const {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            if (e.path().filename().string().rfind("trov_res_", 0) == 0) ++n;
        return n;
    }

    std::vector<float> a_, b_, c_;
};

// The residual window on the normalised 0.6 A + 0.4 B, B stored from 15 points (0.3 x units)
// before the sample's start.
TEST_F(CompanionTest, TheResidualOfAnExactMixIsZeroAndExportsUseDots) {
    std::vector<float> mix = Mix(0.6f, 0.4f, 0.0f);
    const float top = *std::max_element(mix.begin(), mix.end());
    for (float& v : mix) v /= top;
    // Fifteen points at 0.02 are 0.3 x units, so this B starts at 21.7 and its index 15 lies at x
    // = 22. A calculation that lined the profiles up by index instead of by x would miss the mix.
    std::vector<float> longB(15, 0.3f);
    longB.insert(longB.end(), b_.begin(), b_.end());
    auto pa = Phase(a_, "A.raw"), pb = Phase(longB, "B.raw", 22.0f - 0.3f), sample = Phase(mix, "mix.raw");
    std::shared_ptr<DataArchive> db = MakeDatabase(Root() / "res.par", {{"A.raw", pa.get()}, {"B.raw", pb.get()}});
    const std::vector<float> processed = Floats(sample->ProcessedProfile());
    // From here on the sample's raw profile is pure A while its processed one is still the mix.
    // Had SetupRes used the raw profile although useOriginal is false, the residual would not be
    // zero.
    sample->profile(Variant::Array(SafeArray::FromValues(VT_R4, a_.data(), static_cast<std::int32_t>(a_.size()))));

    // With a comma as the user's separator the label has to read "1,000", while the exported files
    // below must still use dots.
    SetSystemDecimalSeparator(",");
    frmResidual w;
    w.SetupRes({{1, 0.6f, 0.0f, 1.0f}, {2, 0.4f, 0.0f, 1.0f}}, *sample, *db, false);
    ASSERT_EQ(w.data().calculated.size(), mix.size());
    // The mix was divided by its largest value, so the calculated pattern matches it only if it
    // ends up on that same scale.
    for (std::size_t j = 0; j < mix.size(); ++j) {
        ASSERT_NEAR(w.data().calculated[j], mix[j], 1e-5) << j;
        ASSERT_NEAR(w.data().residual[j], 0.0f, 1e-5) << j;
    }
    EXPECT_EQ(w.lblR2->text(), "R**2: 1,000");
    EXPECT_TRUE(w.lblR2->isVisibleTo(&w));
    EXPECT_EQ(w.Graph1->SeriesCount(), 2);
    EXPECT_EQ(w.Graph3->SeriesCount(), 1);
    EXPECT_EQ(Floats(sample->ProcessedProfile()), processed);

    // The answer is queued before the click, because the click opens the dialog and takes the
    // answer before it returns.
    prompter_->QueueFile(Chosen(Root() / "full.txt", 1));
    w.cmdExportRes->click();
    prompter_->QueueFile(Chosen(Root() / "positive.txt", 2));
    w.cmdExportRes->click();
    const auto full = CrLfLines(ReadFile(Root() / "full.txt")), positive = CrLfLines(ReadFile(Root() / "positive.txt"));
    ASSERT_EQ(full.size(), mix.size());
    ASSERT_EQ(positive.size(), mix.size());
    // The second line belongs to x = 22 + 1 / 50 = 22.02, and a tab parts x from y.
    EXPECT_EQ(full[1].substr(0, 6), "22.02\t");
    for (std::size_t j = 0; j < full.size(); ++j) {
        EXPECT_EQ(full[j].find(','), std::string::npos) << full[j];
        // A minus sign straight after the tab would be a negative difference, which the positive
        // export must not hold.
        EXPECT_EQ(positive[j].find("\t-"), std::string::npos) << positive[j];
    }
    // Wrong endings and a cancelled dialog.
    prompter_->QueueFile(Chosen(Root() / "calc.TXT", 1));
    w.cmdExportSim->click();
    prompter_->QueueFile(FileDialogResult{});
    w.cmdExportSim->click();
    // The first message answers the ending "TXT", refused in capitals, and the second the
    // cancelled dialog.
    EXPECT_EQ(prompter_->messages(), (std::vector<std::string>{"Sorry, that file format is unsupported.",
                                                                "Sorry, the file could not be successfully exported."}));
    EXPECT_FALSE(std::filesystem::exists(Root() / "calc.TXT"));
    prompter_->QueueFile(Chosen(Root() / "calc.prn", 2));
    w.cmdExportSim->click();
    // In the "prn" file a space follows x, and a whole x is written without decimals.
    EXPECT_EQ(CrLfLines(ReadFile(Root() / "calc.prn")).front().substr(0, 3), "22 ");
}

TEST_F(CompanionTest, ResidualsOfAMixtureAnalysisAreAddedWithNamesAndCancelAddsNothing) {
    // C is not in the database: its peaks stay in the residual.
    auto pa = Phase(a_, "A.raw"), pb = Phase(b_, "B.raw");
    // The shares of A and B sum to 1 and C comes on top, so a fit with the database's phases
    // cannot explain the sample fully.
    auto sample = Phase(Mix(0.75f, 0.25f, 0.2f), "mix.raw");
    std::shared_ptr<DataArchive> db =
        MakeDatabase(Root() / "mix.par", {{"A.raw", pa.get()}, {"B.raw", pb.get()}, {"mix.raw", sample.get()}});
    frmMatch* w = Open(db, 3);
    w->tbsSwitch->setCurrentIndex(1);
    // Unticked so that the exclusion limits beside the box do not decide which phases take part.
    w->ckInclude->setChecked(false);
    w->cmdOffset->click();
    ASSERT_EQ(w->last_thing_done, 3) << FromQString(w->lblStatus->text());
    EXPECT_FALSE(w->addedSimPhase);  // the error stays within the default limit
    const std::size_t before = LeftOverFiles();

    prompter_->QueueInput("first residual");
    prompter_->QueueInput("second residual");
    // An empty answer stands for Cancel. It meets the third click on the add button, which must
    // then add nothing.
    prompter_->QueueInput(std::nullopt);
    ModalAnswers answers;
    std::string r2;
    // The handler runs while the residual window is open, inside the click on cmdResidual, so it
    // has to be registered before that click.
    answers.Then("frmResidual", [&](QDialog& d) {
        auto& r = static_cast<frmResidual&>(d);
        r2 = FromQString(r.lblR2->text());
        for (int k = 0; k < 3; ++k) r.cmdAddToDatabase->click();
        r.cmdAddCalctoDB->click();
        r.cmdClose->click();
    });
    w->cmdResidual->click();
    ASSERT_TRUE(answers.done());
    ASSERT_EQ(r2.rfind("R**2: 0.", 0), 0u) << r2;
    // The number starts after the six characters of "R**2: ". It stays below 1 because of C, yet
    // above 0.5 because A and B explain the larger part.
    EXPECT_GT(std::stod(r2.substr(6)), 0.5);
    // Three records at the start, two named residuals and the calculated pattern make six; the
    // cancelled one is missing.
    ASSERT_EQ(db->count(), 6) << prompter_->unanswered() << " " << db->itemName(5) << " " << r2 << " "
                              << (prompter_->messages().empty() ? "" : prompter_->messages().front());
    // Both residuals start from the same record name, so the second one is stored with "(2)" after
    // it.
    std::set<std::string> names;
    for (std::int32_t i = 4; i <= 6; ++i) names.insert(db->itemName(i));
    EXPECT_EQ(names, (std::set<std::string>{"Pattern generated from residual", "Pattern generated from residual (2)",
                                            "Calculated_Pattern"}));
    EXPECT_EQ(db->GetPattern(4)->ChemicalName(), "first residual");
    EXPECT_EQ(LeftOverFiles(), before);
    EXPECT_EQ(prompter_->unanswered(), 0);

    // A difference of a quantitative row takes the fitted share unrounded.
    auto stored = db->GetPattern(db->ItemIndex("B.raw"));
    // The record's share is overwritten after the analysis, so the plotted values tell whether the
    // difference reads the share from the database.
    stored->item("SVDresult", Variant::R4(0.04f));
    ASSERT_EQ(db->UpdatePattern(*stored, "B.raw"), 0);
    w->SetCurrentCell(RowOf(*w, "B.raw"), 1);
    std::vector<double> values;
    answers.Then("frmDifference", [&](QDialog& d) {
        values = static_cast<frmDifference&>(d).data().values;
        static_cast<frmDifference&>(d).cmdClose->click();
    });
    w->itmShowDifferencePlot->trigger();
    ASSERT_TRUE(answers.done());
    const std::vector<float> mix = Floats(w->sample().ProcessedProfile());
    ASSERT_EQ(values.size(), b_.size());
    // A step of 97 checks 41 of the 3901 points, spread over the whole profile.
    for (std::size_t k = 0; k < values.size(); k += 97)
        EXPECT_NEAR(values[k], static_cast<double>(mix[k]) - static_cast<double>(0.04f) * b_[k], 1e-9) << k;
}

// A sample of three phases against a database that holds two of them: with the check's
// recalculation on and no error allowed, the residual becomes a simulated phase and the analysis
// runs once more; closing without keeping it removes it again.
TEST_F(CompanionTest, AMissingPhaseIsAddedTheAnalysisRerunsAndNoRemovesIt) {
    frmOptions& o = frmOptionsInstance();
    o.chkMissedPhase.SetCheck(1);
    // With 0 as the largest error allowed, the error that C leaves behind is enough to start the
    // missing-phase step.
    o.txtScaleErrorMax.SetText("0");
    auto pa = Phase(a_, "A.raw"), pb = Phase(b_, "B.raw");
    auto sample = Phase(Mix(0.5f, 0.3f, 0.4f), "mix.raw");
    std::shared_ptr<DataArchive> db =
        MakeDatabase(Root() / "miss.par", {{"A.raw", pa.get()}, {"B.raw", pb.get()}, {"mix.raw", sample.get()}});
    frmMatch* w = Open(db, 3);
    w->tbsSwitch->setCurrentIndex(1);
    w->ckInclude->setChecked(false);
    // Counted before the analysis, since the residual is taken during it and may leave no file
    // behind.
    const std::size_t before = LeftOverFiles();
    w->cmdOffset->click();
    ASSERT_EQ(w->last_thing_done, 3) << FromQString(w->lblStatus->text());
    EXPECT_TRUE(w->addedSimPhase);
    EXPECT_EQ(w->mSimPhaseName, "Simulated Missing Phase for mixture mix.raw");
    ASSERT_EQ(db->count(), 4);
    EXPECT_GT(db->ItemIndex(w->mSimPhaseName), 0);
    // The second analysis saw the simulated phase.
    EXPECT_GT(RowOf(*w, w->mSimPhaseName), 0);
    EXPECT_FALSE(w->mMissingChecked);
    EXPECT_EQ(LeftOverFiles(), before);
    // With the option ticked the program recalculates without asking.
    EXPECT_TRUE(prompter_->messages().empty());

    prompter_->QueueMessage(MsgAnswer::No);  // keep the simulated phase?
    prompter_->QueueMessage(MsgAnswer::No);  // save the results?
    w->cmdClose->click();
    EXPECT_EQ(db->count(), 3);
    // An index of 0 means that the database holds no record of that name.
    EXPECT_EQ(db->ItemIndex("Simulated Missing Phase for mixture mix.raw"), 0);
}

TEST_F(CompanionTest, TheCheckAsksFirstAndIsUsedUpUntilTheNextAnalysis) {
    frmOptions& o = frmOptionsInstance();
    o.txtScaleErrorMax.SetText("0");
    auto pa = Phase(a_, "A.raw"), pb = Phase(b_, "B.raw");
    auto sample = Phase(Mix(0.5f, 0.3f, 0.4f), "mix.raw");
    std::shared_ptr<DataArchive> db =
        MakeDatabase(Root() / "ask.par", {{"A.raw", pa.get()}, {"B.raw", pb.get()}, {"mix.raw", sample.get()}});
    frmMatch* w = Open(db, 3);
    w->tbsSwitch->setCurrentIndex(1);
    w->ckInclude->setChecked(false);
    // Here the option for recalculating is left alone, so the analysis stops to ask, and No must
    // leave the database at its three records.
    prompter_->QueueMessage(MsgAnswer::No);
    w->cmdOffset->click();
    EXPECT_EQ(prompter_->messages(), std::vector<std::string>{"Possible missing phases detected; recalculate to include them?"});
    EXPECT_FALSE(w->addedSimPhase);
    EXPECT_EQ(db->count(), 3);
    // Available again after the analysis; a second click without a new analysis does nothing.
    prompter_->QueueMessage(MsgAnswer::No);
    w->cmdMissing->click();
    w->cmdMissing->click();
    // One question came from the analysis and one from the first click on cmdMissing; the second
    // click added none.
    EXPECT_EQ(prompter_->messages().size(), 2u);
}

TEST_F(CompanionTest, IdenticalPatternsDifferByNothingAndPrintOneLandscapePage) {
    auto pa = Phase(a_, "A.raw"), copy = Phase(a_, "A copy.raw");
    std::shared_ptr<DataArchive> db = MakeDatabase(Root() / "same.par", {{"A.raw", pa.get()}, {"copy.raw", copy.get()}});
    frmMatch* w = Open(db, 1);
    w->cmdMatch1->click();
    ASSERT_TRUE(w->mHaveResults);
    w->SetCurrentCell(RowOf(*w, "copy.raw"), 1);
    PrintChoice pdf;
    // Orientation 2 is landscape. The output goes to a PDF so that pages and size can be read back
    // below.
    pdf.orientation = 2;
    pdf.outputFile = (Root() / "difference.pdf").string();
    prompter_->QueuePrint(pdf);
    std::vector<double> values;
    QString percent;
    ModalAnswers answers;
    answers.Then("frmDifference", [&](QDialog& d) {
        auto& f = static_cast<frmDifference&>(d);
        values = f.data().values;
        percent = f.lblPercent->text();
        f.cmdPrint->click();
        // Queued inside the handler, between the two clicks, while the difference window is still
        // open.
        prompter_->QueueFile(Chosen(Root() / "diff.txt", 1));
        f.cmdExport->click();
        f.cmdClose->click();
    });
    w->itmShowDifferencePlot->trigger();
    ASSERT_TRUE(answers.done());
    // Compared exactly and not within a tolerance: equal values subtract to 0 without any
    // rounding.
    EXPECT_EQ(values, std::vector<double>(a_.size(), 0.0));
    EXPECT_EQ(percent, "100");
    EXPECT_EQ(CrLfLines(ReadFile(Root() / "diff.txt")).size(), a_.size());
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(pdf.outputFile)});
    // The page check needs an outside tool. Without it the test is skipped here, after the checks
    // on the values and the export have already run.
    if (!info.waitForFinished(120000) || info.exitCode() != 0) GTEST_SKIP() << "pdfinfo missing";
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+1\\n"))) << text.toStdString();
    const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+)").match(text);
    ASSERT_TRUE(size.hasMatch()) << text.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
}

// The reference, stored 0.3 x units before the sample and with the lower record number, is the
// base on equal peak counts: each overlay spans its peak window on the reference's own axis.
TEST_F(CompanionTest, PeakComparisonShowsOnePeakAtATimeUntilCancel) {
    auto reference = Phase(a_, "A.raw");
    // The same profile placed 0.3 higher, so each peak has its partner 0.3 x units away and the
    // two axes can be told apart.
    auto sample = Phase(a_, "moved.raw", 22.3f);
    std::shared_ptr<DataArchive> db =
        MakeDatabase(Root() / "peaks.par", {{"A.raw", reference.get()}, {"moved.raw", sample.get()}});
    frmMatch* w = Open(db, 2);
    w->cmdMatch1->click();
    ASSERT_TRUE(w->mHaveResults);
    w->SetCurrentCell(RowOf(*w, "A.raw"), 1);
    const auto ref = db->GetPattern(1);
    ASSERT_TRUE(ReferenceIsBase(w->sample(), *ref, 2, 1));
    PeakComparisonInput in;
    in.threshold = PeakComparisonThreshold(w->sample());
    in.dataResolution = Prefs().DataResolution;
    in.sampleIndex = 2;
    in.referenceIndex = 1;
    // The expected windows come from the same walk that the comparison is built on. Returning
    // false from the callback lets it go on, so this collects the peaks to the end.
    std::vector<ComparedPeak> expected;
    WalkPeakComparison(w->sample(), *ref, in, [&](const ComparedPeak& p, bool) {
        expected.push_back(p);
        return false;
    });
    // At least one peak has to be left after the third window, or the test could not tell Cancel
    // from the natural end.
    ASSERT_GE(expected.size(), 4u);

    struct Seen {
        QString count;
        float left, right;
    };
    std::vector<Seen> seen;
    ModalAnswers answers;
    // Notes what each window shows before a button closes it, and hands the window back for the
    // click.
    auto look = [&](QDialog& d) -> frmGraphPeek& {
        auto& g = static_cast<frmGraphPeek&>(d);
        seen.push_back({g.lblNumPks->text(), g.Graph1->GetLeft(), g.Graph1->GetRight()});
        return g;
    };
    answers.Then("frmGraphPeek", [&](QDialog& d) { look(d).cmdClose->click(); });
    answers.Then("frmGraphPeek", [&](QDialog& d) { look(d).cmdClose->click(); });
    // Close leads on to the next peak and Cancel ends the series, so exactly three windows are
    // seen.
    answers.Then("frmGraphPeek", [&](QDialog& d) { look(d).cmdCancel->click(); });
    w->itmShowPeakMatching->trigger();
    EXPECT_TRUE(answers.done());
    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].count, QString::number(i + 1));
        EXPECT_FLOAT_EQ(seen[i].left, expected[i].xLeft);
        EXPECT_FLOAT_EQ(seen[i].right, expected[i].xRight);
        // The left edge is an index on the reference's axis: index 100 gives 100 / 50 + 22 = 24,
        // where the sample's axis would give 24.3.
        EXPECT_FLOAT_EQ(expected[i].xLeft, static_cast<float>(expected[i].left) / 50.0f + 22.0f);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Pins down the return value by which a caller can tell that the user wants to stop: closing by
// the frame counts as Close, not as Cancel. Each answer is registered before the call, which
// returns only when the window is gone.
TEST_F(CompanionTest, CancelReturnsOneAndTheCloseBoxZero) {
    auto p = Phase(a_, "A.raw");
    ModalAnswers answers;
    answers.Then("frmGraphPeek", [](QDialog& d) { static_cast<frmGraphPeek&>(d).cmdCancel->click(); });
    EXPECT_EQ(ShowPeakOverlay(*p, 100, 200, *p, "info", 1, 1), 1);
    answers.Then("frmGraphPeek", [](QDialog& d) { d.close(); });
    EXPECT_EQ(ShowPeakOverlay(*p, 100, 200, *p, "info", 1, 1), 0);
    answers.Then("frmGraphPeek", [](QDialog& d) { static_cast<frmGraphPeek&>(d).cmdClose->click(); });
    EXPECT_EQ(ShowPeakOverlay(*p, 100, 200, *p, "info", 1, 1), 0);
}

// Pictures for a person to look at: the three windows as a user sees them.
TEST_F(CompanionTest, LooksAsItShould) {
    const char* folder = std::getenv("TROV_SCREENSHOT_DIR");
    if (!folder) GTEST_SKIP() << "TROV_SCREENSHOT_DIR not set";
    auto pa = Phase(a_, "Cu3Au-1.raw"), pb = Phase(b_, "xy_text.txt");
    auto sample = Phase(Mix(0.6f, 0.3f, 0.1f), "mix.raw");
    std::shared_ptr<DataArchive> db = MakeDatabase(Root() / "look.par", {{"A.raw", pa.get()}, {"B.raw", pb.get()}});
    ModalAnswers answers;
    // Makes a handler that takes a picture of the dialog and closes it. Folder and name are
    // captured by value because the handler runs after this call has returned.
    auto shoot = [folder](const char* name) {
        return [folder, name](QDialog& d) {
            // At least 700 by 500 pixels, or larger where the dialog's own size hint asks for
            // more.
            d.resize(d.sizeHint().expandedTo(QSize(700, 500)));
            QApplication::processEvents();
            EXPECT_TRUE(d.grab().save(QString(folder) + "/" + name + ".png"));
            d.close();
        };
    };
    answers.Then("frmResidual", shoot("frmResidual"));
    frmResidual r;
    r.SetupRes({{1, 0.6f, 0.0f, 1.0f}, {2, 0.3f, 0.0f, 1.0f}}, *sample, *db, false);
    r.exec();
    answers.Then("frmDifference", shoot("frmDifference"));
    PlotPatternDifference(*sample, *pb, 0.3f, 0.3f, 2, 1.0f);
    answers.Then("frmGraphPeek", shoot("frmGraphPeek"));
    ShowPeakOverlay(*sample, 900, 1100, *pa, "Kol-Smir d-value: 0.120\r\nKol-Smir prob: 0.850\r\n Para Peak: 0.970", 1, 3);
    EXPECT_TRUE(answers.done());
}

}  // namespace
}  // namespace trov::app::test
