// The pattern editor driven by its controls' names: hand-over and closing, the display, peak
// editing in the graph, the processing controls, the unit-cell page, the menus and the exports.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <clocale>

#include "app/core/preprocess_pattern.h"
#include "app/core/regional_format.h"
#include "app/core/variant_convert.h"
#include "app/database/core/peak_list.h"
#include "app/database/frm_advanced.h"
#include "app/database/frm_background_view.h"
#include "app/database/pattern_editor.h"
#include "app/database/tests/db_window_test_support.h"
#include "app/options/current_options.h"
#include "graph/graph.h"
#include "pattern/tests/python_tool.h"

using namespace trov;
using namespace trov::app;
using namespace trov::app::test;

namespace {

Variant Text(const std::string& s) { return Variant::Str(BStr(s)); }

std::string Str(const QString& s) { return FromQString(s); }

// Profiles processed alike: the pipeline starts from the raw profile, which its first run
// normalised, so a second run may differ in the last bits.
::testing::AssertionResult SameProfile(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " points against " << b.size();
    // The tolerance is relative for values above 1 and absolute below: 1e-5 for a value of 0.5,
    // but 2e-3 for a value of 200.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5f * std::max(1.0f, std::fabs(b[i])))
            return ::testing::AssertionFailure() << "point " << i << ": " << a[i] << " against " << b[i];
    return ::testing::AssertionSuccess();
}

// A pattern from 10 to 40 with three clear peaks, processed with the steps given.
void Processed(Pattern& p, bool background, bool smooth, bool peaks) {
    // 600 raw points, with the highest peak at 25. Several tests rely on that peak being the
    // profile's maximum.
    FillPattern(p, 10, 40, 600, {{15, 800, 0.15}, {25, 1200, 0.15}, {33, 600, 0.15}});
    float bg = 0;
    PreprocessPattern(true, p, 0.05f, background, smooth, peaks, 0, 1, bg);
}

// The editor works on the caller's pattern through a pointer: edits show up in the test's own
// object. Each test therefore declares the pattern before the editor, so that the editor is
// destroyed first.
class PatternEditorTest : public DatabaseWindowTest {
protected:
    // An editor handed the pattern the way the database window hands it over, shown non-modally.
    std::unique_ptr<PatternEditor> Edit(Pattern& p, bool show = true) {
        auto editor = std::make_unique<PatternEditor>();
        // With this flag set, the hand-over loads the window even if it is never shown, and the
        // load clears the flag again. BothCallerOrdersShowThePattern passes show = false and finds
        // the controls filled.
        MDIMainValues().loadPatEditor = true;
        editor->SetPattern(&p);
        editor->SetPatternSource("src");
        if (show) {
            editor->show();
            QCoreApplication::processEvents();
            editor->UpdatePatternInformation();  // again, now that the graph has its size
        }
        return editor;
    }
    // The indices count from 1 along the processed profile, so index k stands for element k - 1 of
    // the vector that Floats returns.
    std::vector<std::int32_t> Peaks(const Pattern& p) { return PeakIndices(p.peaks()); }
};

}  // namespace

// ---- Hand-over, load and closing

TEST_F(PatternEditorTest, BothCallerOrdersShowThePattern) {
    Pattern p;
    Processed(p, false, false, true);
    p.item("Wavelength", Variant::R4(1.78897f));
    p.item("Formula", Text("SiO2"));
    p.ChemicalName("quartz");
    {
        // The database window: the pattern first; the load shows it.
        auto editor = Edit(p, false);
        // The window is loaded but not shown. That is why visibility is asked with isVisibleTo
        // below: isVisible would be false for every child of a hidden window.
        EXPECT_TRUE(editor->IsLoaded());
        EXPECT_FALSE(MDIMainValues().loadPatEditor);
        EXPECT_EQ(editor->Graph1->SeriesCount(), 2);
        EXPECT_EQ(Str(editor->windowTitle()), "Pattern Editor: src");
        EXPECT_EQ(Str(editor->txtLambda->text()), "1.78897");
        EXPECT_EQ(editor->cmbLambda->currentIndex(), 4);
        EXPECT_FALSE(editor->lblDefault->isVisibleTo(editor.get()));
    }
    {
        // The main window touches the window first and hands the pattern over afterwards.
        PatternEditor editor;
        // Hiding the window is enough to load it. No pattern is there yet, so the boxes hold the
        // placeholder formula and the default wavelength.
        editor.hide();
        ASSERT_TRUE(editor.IsLoaded());
        EXPECT_EQ(Str(editor.txtFormula->text()), "(Unknown)");
        EXPECT_EQ(Str(editor.txtLambda->text()), "1.54056");  // the options' default
        editor.SetPattern(&p);
        editor.SetPatternSource("file.pat");
        editor.ReadOnly(true);
        // The load is already over when the pattern arrives, so the boxes change only with this
        // explicit refresh.
        editor.UpdatePatternInformation();
        EXPECT_EQ(Str(editor.txtLambda->text()), "1.78897");
        EXPECT_EQ(Str(editor.txtFormula->text()), "SiO2");
        EXPECT_EQ(Str(editor.txtChemicalName->text()), "quartz");
        editor.CloseEditor();
        EXPECT_FLOAT_EQ(ToSingle(p.item("Wavelength")), 1.78897f);
        EXPECT_EQ(ToText(p.item("Formula")), "SiO2");
        EXPECT_FALSE(editor.SavePattern());  // read-only: never asked
        EXPECT_TRUE(prompter_->messages().empty());
    }
}

TEST_F(PatternEditorTest, HandOverCreatesMissingStatesAndIgnoresAFactorThatIsNoNumber) {
    Pattern p;
    FillPattern(p, 10, 40, 300, {{25, 300, 0.4}});
    p.item("Smoothed", Text("True"));
    p.item("SmoothFactorOverride", Text("soft"));
    PatternEditor editor;
    editor.SetPattern(&p);
    // Here the flag that Edit sets is left alone, and SetPattern only prepares the pattern: it
    // adds the two missing state items as "False" and records the states.
    EXPECT_FALSE(editor.IsLoaded());  // handing the pattern over does not load the window
    EXPECT_EQ(ToText(p.item("Background Subtracted")), "False");
    EXPECT_EQ(ToText(p.item("Peak Searched")), "False");
    // The third value is the smoothing state, as only "Smoothed" is true here. The {0, 1, 1}
    // expected after an Apply with smoothing on and background off then puts background first and
    // peak search second.
    EXPECT_EQ(editor.InitialStates(), (ProcessingStates{0, 0, 1}));
    EXPECT_EQ(editor.CurrentStates(), editor.InitialStates());
}

TEST_F(PatternEditorTest, ClosingAsksAndAWavelengthThatIsNoNumberKeepsTheWindow) {
    Pattern p;
    Processed(p, false, false, true);
    auto editor = Edit(p);
    editor->txtLambda->setText("abc");
    // The wavelength is checked before the question about saving: the only message is the one
    // about the number, and no answer had to be queued.
    editor->CloseEditor();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(prompter_->messages(),
              std::vector<std::string>{"Please enter a postitive numerical value for the wavelength."});
    editor->txtLambda->setText("1.5");
    prompter_->QueueMessage(MsgAnswer::Cancel);
    editor->CloseEditor();
    EXPECT_TRUE(editor->isVisible());
    // Entry 0 is the wavelength message, entry 1 the question that was answered with Cancel.
    ASSERT_EQ(prompter_->asked().size(), 2u);
    EXPECT_EQ(prompter_->asked()[1].text, "Do you want to save your changes to this pattern?");
    EXPECT_EQ(prompter_->asked()[1].title, "Pattern Editor");
    EXPECT_EQ(prompter_->asked()[1].message.buttons(), MsgStyle::YesNoCancel);
    // The close box asks too.
    prompter_->QueueMessage(MsgAnswer::Yes);
    // Goes through Qt's close event instead of CloseEditor and must reach the same question; Yes
    // then lets the window close and keeps the 1.5.
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(editor->SavePattern());
    EXPECT_FLOAT_EQ(ToSingle(p.item("Wavelength")), 1.5f);
    EXPECT_EQ(ToText(p.item("Peak Searched")), "True");
}

// Opening a pattern, looking through its pages and closing asks nothing; the wavelength and
// formula are written back all the same. A change made while it shows is asked about.
TEST_F(PatternEditorTest, ClosingAfterOnlyViewingAsksNothing) {
    Pattern p;
    Processed(p, false, false, true);
    p.ChemicalName("quartz");
    // Building the pattern has set items on it. Marking it clean makes sure that those are not
    // taken for unsaved edits when the editor closes.
    p.SetClean();
    auto editor = Edit(p);
    ASSERT_TRUE(editor->isVisible());
    for (int i = 0; i < editor->TabStrip1->count(); ++i) editor->TabStrip1->setCurrentIndex(i);
    editor->TabStrip1->setCurrentIndex(0);
    QCoreApplication::processEvents();
    editor->CloseEditor();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(prompter_->messages().empty());
    EXPECT_FALSE(editor->SavePattern());
    EXPECT_FLOAT_EQ(ToSingle(p.item("Wavelength")), 1.54056f);
    EXPECT_EQ(ToText(p.item("Formula")), "(Unknown)");

    for (const bool formula : {true, false}) {
        // The prompter keeps its messages for the whole test, so each round compares with the
        // count at its start and expects exactly one more.
        const std::size_t asked = prompter_->messages().size();
        auto changed = Edit(p);
        if (formula) changed->txtFormula->setText("SiO2");
        else changed->txtLambda->setText("1.5");
        prompter_->QueueMessage(MsgAnswer::No);
        changed->CloseEditor();
        ASSERT_EQ(prompter_->messages().size(), asked + 1) << formula;
        EXPECT_EQ(prompter_->messages().back(), "Do you want to save your changes to this pattern?");
    }
}

// The peak list's two headings are shown whole at the editor's opening size.
TEST_F(PatternEditorTest, ThePeakListHeadingsAreWhole) {
    Pattern p;
    Processed(p, false, false, true);
    auto editor = Edit(p);
    QHeaderView* header = editor->grdPeaks->horizontalHeader();
    ASSERT_EQ(header->count(), 2);
    for (int c = 0; c < 2; ++c) {
        const QString text = editor->grdPeaks->horizontalHeaderItem(c)->text();
        // Each column must be as wide as its heading in the header's font, plus 8 pixels to spare.
        EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(text) + 8) << text.toStdString();
    }
    EXPECT_EQ(editor->grdPeaks->horizontalHeaderItem(0)->text(), "Position");
    EXPECT_EQ(editor->grdPeaks->horizontalHeaderItem(1)->text(), "Intensity");
}

TEST_F(PatternEditorTest, NoAfterAMouseApplyRestoresTheHandOverProcessing) {
    Pattern p;
    Processed(p, false, false, true);
    const std::vector<float> handedOver = Floats(p.ProcessedProfile());
    auto editor = Edit(p);
    editor->cbxSmooth->setChecked(true);
    editor->cbxBgSub->setChecked(false);
    // A real mouse click is sent, since only an Apply made with the mouse counts as the user's own
    // processing. The second half of the test calls the handler directly and gets the other
    // result.
    QTest::mouseClick(editor->cmdProcess, Qt::LeftButton);
    EXPECT_TRUE(editor->UserProcessed());
    EXPECT_EQ(editor->CurrentStates(), (ProcessingStates{0, 1, 1}));
    EXPECT_NE(Floats(p.ProcessedProfile()), handedOver);
    prompter_->QueueMessage(MsgAnswer::No);
    editor->CloseEditor();
    EXPECT_FALSE(editor->SavePattern());
    EXPECT_FALSE(editor->isVisible());
    // No makes the editor process the pattern again with the states and factor it was handed over
    // with. The result is computed and not copied back, hence the comparison with a tolerance.
    EXPECT_TRUE(SameProfile(Floats(p.ProcessedProfile()), handedOver));
    EXPECT_EQ(ToText(p.item("Smoothed")), "False");
    EXPECT_FLOAT_EQ(ToSingle(p.item("SmoothFactorOverride")), 1);

    // Apply through the keyboard does not count as the user's re-processing.
    Pattern q;
    Processed(q, false, false, true);
    auto other = Edit(q);
    other->cbxSmooth->setChecked(true);
    other->cmdProcess_Click();
    const std::vector<float> smoothed = Floats(q.ProcessedProfile());
    prompter_->QueueMessage(MsgAnswer::No);
    other->CloseEditor();
    // With no mouse Apply recorded, No starts no new processing. The smoothed profile stays
    // exactly as it was, so equality is asked for here.
    EXPECT_EQ(Floats(q.ProcessedProfile()), smoothed);
}

// ---- Display

TEST_F(PatternEditorTest, ThreeSeriesWithTheirNamesAndColoursAndTheGrid) {
    Pattern p;
    FillPattern(p, 10, 40, 301, {});
    // 1501 points from 10 to 40 give a step of 0.02, finer than the 0.1 of the 301 raw points.
    // Peak indices refer to this finer profile.
    std::vector<float> processed(1501), background(1501);
    for (int i = 0; i < 1501; ++i) {
        processed[i] = 0.1f + 0.8f * static_cast<float>(std::exp(-0.5 * std::pow((i - 750) / 20.0, 2)));
        background[i] = 0.05f;
    }
    p.ProcessedProfile(FloatArray(processed));
    p.item("Background Profile", FloatArray(background));
    // The list is shown as given, without a new search. Index 250 lies at 10 + 249 * 0.02 = 14.98,
    // which the scale factor of 2 turns into 7.490 in the grid.
    p.peaks(PeakListValue({250, 750, 1150}));
    p.item("Scale Factor", Variant::R4(2));
    p.item("Contents", Text("Si"));
    auto editor = Edit(p);
    graph::Graph& g = *editor->Graph1;
    ASSERT_EQ(g.SeriesCount(), 3);
    EXPECT_EQ(g.SeriesName(1), "sample.raw");
    EXPECT_EQ(g.SeriesName(2), "Processed");
    EXPECT_EQ(g.SeriesName(3), "Background");
    EXPECT_EQ(g.SeriesColor(1), 0x008000);
    EXPECT_EQ(g.SeriesColor(2), 0xFF0000);
    EXPECT_EQ(g.SeriesColor(3), 0x000080);
    EXPECT_FLOAT_EQ(g.scaler(), 0.5f);
    EXPECT_EQ(editor->ProcessedSeries(), 2);
    // Three peaks and the heading, which GridText counts as row 0.
    ASSERT_EQ(editor->GridRows(), 4);
    EXPECT_EQ(Str(editor->GridText(0, 0)), "Position");
    for (int r = 1; r <= 3; ++r) {
        const std::int32_t k = std::vector<std::int32_t>{250, 750, 1150}[r - 1];
        EXPECT_EQ(Str(editor->GridText(r, 0)),
                  RegionalFormat(p.IndexToAngle(k, p.ProcessedProfile()) / 2.0f, "#0.000"));
        EXPECT_EQ(Str(editor->GridText(r, 1)), RegionalFormat(processed[k - 1], "#0.000"));
    }
    EXPECT_EQ(Str(editor->lblPeakCount->text()), "3");
    // The range is scaled, 10 / 2 to 40 / 2, while the step in the next label is not: 30 degrees
    // over 300 intervals is 0.10. The spaces and the point after 20 belong to the expected text.
    EXPECT_EQ(Str(editor->lblAngleRange->text()), "5  - 20. ");
    EXPECT_EQ(Str(editor->lblNumPointsRaw->text()), "301 (0.10°)");
    EXPECT_EQ(Str(editor->txtMin->text()), "5");
    EXPECT_EQ(Str(editor->txtmax->text()), "20");
    // "Contents" without the cell items shows placeholders and writes no cell item.
    EXPECT_EQ(Str(editor->txtContents->text()), "Si");
    EXPECT_EQ(Str(editor->txta->text()), "1");
    EXPECT_EQ(Str(editor->txtGamma->text()), "90");
    // Showing the pattern must not write the placeholder cell, 1 and 90, into it; otherwise merely
    // opening it would add made-up data.
    for (const char* item : {"Z", "cell_a", "cell_b", "cell_c", "cell_alpha", "cell_beta", "cell_gamma", "cell_vol",
                             "abscoeff", "Density", "mustar"})
        EXPECT_FALSE(p.exists(item)) << item;
    // Without extra data fields their list is hidden.
    EXPECT_FALSE(editor->cmbTextInfo->isVisibleTo(editor.get()));
}

TEST_F(PatternEditorTest, WithoutAProcessedProfileTheRawOneShowsTwice) {
    Pattern p;
    FillPattern(p, 10, 40, 301, {{25, 300, 0.4}});
    p.item("longfilename", Text(std::string(49, 'a')));
    auto editor = Edit(p);
    ASSERT_EQ(editor->Graph1->SeriesCount(), 2);
    // Series 2 is always expected to be there, so without a processed profile it carries the raw
    // values a second time.
    EXPECT_EQ(Floats(editor->Graph1->SeriesData(2)), Floats(p.profile()));
    EXPECT_EQ(Str(editor->GridText(1, 0)), "(None)");
    EXPECT_EQ(Str(editor->lblPeakCount->text()), "0");
    EXPECT_FALSE(editor->sldPeakThreshold->isEnabled());
    EXPECT_FALSE(editor->cmdRemovePeak->isEnabled());
    EXPECT_EQ(Str(editor->lblFullPath->text()), std::string(49, 'a'));
    EXPECT_EQ(Str(editor->lblNoise->text()), "(Not present)");
    // 49 characters are shown whole, but 50 are cut to "..." and the last 40. The letters are
    // split at that place, so no b may be left.
    p.item("longfilename", Text(std::string(10, 'b') + std::string(40, 'c')));
    editor->UpdatePatternInformation();
    EXPECT_EQ(Str(editor->lblFullPath->text()), "..." + std::string(40, 'c'));
    // The tabs move their pages.
    editor->TabStrip1->setCurrentIndex(1);
    // Positions are given in twips, 1440 to the inch. At 96 dpi the 270 twips of a shown page make
    // 18 pixels, and a page that is not selected is moved far off to the left as well as hidden.
    EXPECT_EQ(editor->pic1[0]->x(), -20000 * GetScreenDpi() / 1440);
    EXPECT_FALSE(editor->pic1[0]->isVisibleTo(editor.get()));
    editor->TabStrip1->setCurrentIndex(0);
    EXPECT_EQ(editor->pic1[0]->x(), 270 * GetScreenDpi() / 1440);
    EXPECT_TRUE(editor->pic1[0]->isVisibleTo(editor.get()));
}

TEST_F(PatternEditorTest, ExtraDataFieldsAndTheirDetails) {
    Pattern p;
    FillPattern(p, 10, 40, 301, {});
    p.item("CIF Items:_chemical_name_common", Text("quartz"));
    p.item("CIF Items:_journal_title", Text("Line one\nLine two"));
    auto editor = Edit(p);
    ASSERT_EQ(editor->cmbTextInfo->count(), 2);
    EXPECT_TRUE(editor->cmbTextInfo->isVisibleTo(editor.get()));
    // The index counts from 1 and the name comes back without its "CIF Items:" prefix, which has
    // to be put in front again to read the value.
    const std::string first = p.GetIndItem("CIF Items:", 1);
    EXPECT_EQ(Str(editor->cmbTextInfo->itemText(0)),
              ItemNameToLabel(first) + " : " + ToText(p.item("CIF Items:" + first)));
    // The order in which the pattern lists its items is not assumed: the entry with the two-line
    // text is looked up, and the other one is then 1 - multiLine.
    const int multiLine = Str(editor->cmbTextInfo->itemText(0)).find("Line one") != std::string::npos ? 0 : 1;
    editor->cmbTextInfo->setCurrentIndex(multiLine);
    editor->cmbTextInfo_Click();
    // The details button is enabled only for a value of more than one line; the one-line value
    // below switches it off again.
    EXPECT_TRUE(editor->cmdShowDetails->isEnabled());
    editor->cmdShowDetails_Click();
    ASSERT_EQ(prompter_->asked().size(), 1u);
    EXPECT_EQ(prompter_->asked()[0].text, "Line one\nLine two");
    EXPECT_EQ(prompter_->asked()[0].title, "Journal title");
    editor->cmbTextInfo->setCurrentIndex(1 - multiLine);
    editor->cmbTextInfo_Click();
    EXPECT_FALSE(editor->cmdShowDetails->isEnabled());
}

// ---- Peak editing

TEST_F(PatternEditorTest, PeaksAreAddedAndRemovedThroughTheGraph) {
    Pattern p;
    Processed(p, false, false, true);
    std::vector<std::int32_t> found = Peaks(p);
    ASSERT_GE(found.size(), 3u);
    const Variant profile = p.ProcessedProfile();
    // The profile's highest point (the peak at 25), taken out of the list and added again by a
    // right-click beside it.
    const std::int32_t middle = *LargestBetween(profile, 1, profile.deref().array()->upperBound());
    std::vector<std::int32_t> without;
    // Everything within 10 points of the maximum goes, so that the peak the search found there
    // cannot stay in the list next to the one added later.
    for (std::int32_t k : found)
        if (std::abs(k - middle) > 10) without.push_back(k);
    std::vector<std::int32_t> all = without;
    // Puts the index into the expected list and returns its place there. Places count from 1, as
    // the selection does, where 0 means that nothing is selected.
    const std::int32_t position = InsertPeak(all, middle);
    p.peaks(PeakListValue(without));
    auto editor = Edit(p);
    graph::Graph& g = *editor->Graph1;
    // One pixel to the right of the maximum. The peak must still land on the index of the maximum
    // itself, so the click's position is only a starting point for finding the top.
    const float x = p.IndexToAngle(middle, profile) + g.PixelsToAngle(1);
    const float y = static_cast<float>(*ProfileValue(profile, middle));
    emit g.Click(2, 0, x, y);
    ASSERT_TRUE(editor->mnuGraph->isVisible());
    EXPECT_TRUE(editor->itmAddPeak->isEnabled());
    // The menu offers one of the two actions: no mark lies under the click, so there is something
    // to add and nothing to remove.
    EXPECT_FALSE(editor->itmRemovePeak->isEnabled());
    editor->mnuGraph->hide();
    editor->itmAddPeak->trigger();
    EXPECT_EQ(Peaks(p), all);
    EXPECT_EQ(Str(editor->lblPeakCount->text()), std::to_string(all.size()));
    EXPECT_EQ(editor->SelectedPeak(), position);
    // The same peak again changes nothing.
    editor->itmAddP->trigger();
    EXPECT_EQ(Peaks(p), all);
    // A click far above the maximum adds nothing.
    Pattern before;
    before.Copy(p);
    // 30 pixels beside the first peak and 0.5 above the profile's highest value.
    emit g.Click(2, 0, p.IndexToAngle(all[0], profile) + g.PixelsToAngle(30), y + 0.5f);
    editor->mnuGraph->hide();
    editor->itmAddPeak->trigger();
    EXPECT_EQ(Peaks(p), all);

    // Select the added peak with the left button, reset the view, remove it.
    editor->SelectGridRow(1);
    emit g.Click(1, 0, p.IndexToAngle(middle, profile), y);
    EXPECT_EQ(editor->SelectedPeak(), position);
    EXPECT_EQ(editor->grdPeaks->currentRow() + 1, position);
    editor->itmZoomOut->trigger();
    EXPECT_EQ(editor->SelectedPeak(), position);
    editor->itmRemPeak->trigger();
    EXPECT_EQ(Peaks(p), without);
    // A left-click beside every mark leaves nothing selected: Remove Peak removes nothing.
    emit g.Click(1, 0, p.IndexToAngle(all[0], profile) + g.PixelsToAngle(40), y);
    EXPECT_EQ(editor->SelectedPeak(), 0);
    editor->itmRemPeak->trigger();
    EXPECT_EQ(Peaks(p), without);
    // Removing every peak removes the list.
    while (editor->cmdRemovePeak->isEnabled()) {
        // Each turn selects the first remaining peak, since a removal needs a selection. The loop
        // ends when removing the last peak disables the button.
        editor->SelectGridRow(1);
        editor->cmdRemovePeak->click();
    }
    // The item itself is gone; no empty list is left behind. This is what the grid shows as
    // "(None)".
    EXPECT_FALSE(p.exists("Peaks"));
    EXPECT_EQ(Str(editor->GridText(1, 0)), "(None)");
    EXPECT_FALSE(editor->itmRemPeak->isEnabled());
}

TEST_F(PatternEditorTest, AGridRowSelectsItsPeakAndSetPeakThresholdTakesTheClickHeight) {
    Pattern p;
    Processed(p, false, false, true);
    auto editor = Edit(p);
    editor->SelectGridRow(3);
    EXPECT_EQ(editor->SelectedPeak(), 3);
    // A right-click at angle 20. Only its height, 0.42, becomes the threshold.
    emit editor->Graph1->Click(2, 0, 20, 0.42f);
    editor->mnuGraph->hide();
    editor->itmPkThr->trigger();
    EXPECT_FLOAT_EQ(editor->PeakThreshold(), 0.42f);
    EXPECT_EQ(Str(editor->lblPeakThreshold->text()), "0.42");
}

// ---- Processing controls

TEST_F(PatternEditorTest, TheThresholdSliderRunsOnlyThePeakSearch) {
    Pattern p;
    Processed(p, false, true, true);
    auto editor = Edit(p);
    const std::vector<float> processed = Floats(p.ProcessedProfile());
    const ProcessingStates states = editor->CurrentStates();
    // The slider runs in hundredths: 37 stands for 0.37. The new value is also stored in the
    // pattern as its own override.
    editor->sldPeakThreshold->setValue(37);
    EXPECT_FLOAT_EQ(editor->PeakThreshold(), 0.37f);
    EXPECT_FLOAT_EQ(ToSingle(p.item("PeakThreshOverride")), 0.37f);
    EXPECT_EQ(Str(editor->lblPeakThreshold->text()), "0.37");
    // Exact equality, and unchanged states below: the search reads the processed profile but must
    // not cause a new run of smoothing or background.
    EXPECT_EQ(Floats(p.ProcessedProfile()), processed);
    EXPECT_EQ(editor->CurrentStates(), states);

    // Values outside 0 to 1 are brought to the nearer end before they are shown: 1.2 gives 1.00
    // and position 100, -0.5 gives 0.00 and position 0.
    editor->SetPeakThreshold(1.2f);
    EXPECT_EQ(Str(editor->lblPeakThreshold->text()), "1.00");
    EXPECT_EQ(editor->sldPeakThreshold->value(), 100);
    editor->SetPeakThreshold(-0.5f);
    EXPECT_EQ(Str(editor->lblPeakThreshold->text()), "0.00");
    EXPECT_EQ(editor->sldPeakThreshold->value(), 0);
}

TEST_F(PatternEditorTest, TheFactorsAreClampedAndShown) {
    Pattern p;
    Processed(p, false, true, true);
    auto editor = Edit(p);
    editor->SetSmoothingFactor(10.4f);
    EXPECT_EQ(editor->sliderSmooth->value(), 10);
    EXPECT_EQ(Str(editor->lblSmoothValue->text()), "10");
    EXPECT_FLOAT_EQ(ToSingle(p.item("SmoothFactorOverride")), 10);
    editor->SetBackgroundFactor(0.1f);
    // The slider counts steps of 0.02, so 0.1 is position 5. The 7 below is limited to 5, which is
    // position 250.
    EXPECT_EQ(editor->sliderBackground->value(), 5);
    EXPECT_FLOAT_EQ(ToSingle(p.item("BackgroundFactorOverride")), 0.1f);
    editor->SetBackgroundFactor(7);
    EXPECT_EQ(editor->sliderBackground->value(), 250);
    EXPECT_EQ(Str(editor->lblBGvalue->text()), "5");
    // The background slider hands its position on in steps of 0.02.
    editor->sliderBackground->setValue(50);
    EXPECT_FLOAT_EQ(ToSingle(p.item("BackgroundFactorOverride")), 1.0f);
}

TEST_F(PatternEditorTest, TheAnodeListSetsTheWavelengthAndInDspacingsTheRange) {
    Pattern p;
    FillPattern(p, 10, 60, 500, {{30, 500, 0.3}});
    float bg = 0;
    PreprocessPattern(true, p, 0.05f, false, false, true, 0, 1, bg);
    p.item("Wavelength", Variant::R4(1.54056f));
    auto editor = Edit(p);
    editor->cmbLambda->setCurrentIndex(6);
    editor->txtLambda->setText("letters");
    editor->cmbLambda_Click();
    EXPECT_FLOAT_EQ(ToSingle(p.item("Wavelength")), 1.54056f);  // "Custom..." with letters writes nothing

    // The options window is one shared instance, so the axis setting is put back to angles at the
    // end; otherwise the following tests would run in d-spacings.
    frmOptionsInstance().optdSp.SetOption(true);
    // Both values are read before the switch, because it replaces the angles they come from. The
    // order turns round, as d falls with rising angle: at 1.54056, 60 degrees gives about 1.54 and
    // 10 degrees about 8.84, so the old end becomes the new start.
    const float endD = p.End_d();
    const float startD = p.Start_d();
    editor->cmbLambda->setCurrentIndex(0);
    editor->cmbLambda_Click();
    EXPECT_EQ(Str(editor->txtLambda->text()), "1.54056");
    EXPECT_FLOAT_EQ(ToSingle(p.item("Wavelength")), 1.54056f);
    EXPECT_FLOAT_EQ(p.StartAngle(), endD);
    EXPECT_FLOAT_EQ(p.EndAngle(), startD);
    EXPECT_EQ(Str(editor->GridText(0, 0)), "d-value");
    frmOptionsInstance().opt2th.SetOption(true);
}

TEST_F(PatternEditorTest, TheMaskAndResetAll) {
    Pattern p;
    Processed(p, false, false, true);
    auto editor = Edit(p);
    const std::vector<float> before = Floats(p.ProcessedProfile());
    editor->TabStrip1->setCurrentIndex(1);
    // 5 lies below the start of the pattern, so the box is corrected to 10 and the region begins
    // at the first point.
    editor->txtMin->setText("5");
    editor->txtmax->setText("20");
    editor->txtValue->setText("3");
    editor->cmdOK->click();
    EXPECT_EQ(Str(editor->txtMin->text()), "10");
    const std::vector<float> masked = Floats(p.ProcessedProfile());
    const std::int32_t last = p.AngleToIndex(20, p.ProcessedProfile());
    // The points become 0 although the value box holds 3.
    for (std::int32_t i = 0; i <= last; ++i) ASSERT_EQ(masked[i], 0.0f) << i;
    editor->cmdReset->click();
    EXPECT_TRUE(SameProfile(Floats(p.ProcessedProfile()), before));
    // Taken again after the reset, since that profile may differ from the first in its last bits
    // and the checks below ask for exact equality.
    const std::vector<float> reset = Floats(p.ProcessedProfile());
    EXPECT_TRUE(IsArray(p.peaks()));
    // A box that holds no number changes nothing.
    editor->txtmax->setText("x");
    editor->cmdOK->click();
    EXPECT_EQ(Floats(p.ProcessedProfile()), reset);
    EXPECT_EQ(prompter_->messages().back(), kMaskNotNumbers);
    // In d-spacings the mask only says so.
    frmOptionsInstance().optdSp.SetOption(true);
    editor->txtmax->setText("20");
    editor->cmdOK->click();
    EXPECT_EQ(prompter_->messages().back(), "Sorry, this option is not yet enabled for use with d-spacings.");
    EXPECT_EQ(Floats(p.ProcessedProfile()), reset);
    frmOptionsInstance().opt2th.SetOption(true);
}

// ---- Unit cell

TEST_F(PatternEditorTest, SiliconOnTheAdvancedPage) {
    Pattern p;
    Processed(p, false, false, true);
    auto editor = Edit(p);
    editor->cmbLambda->setCurrentIndex(0);
    for (QLineEdit* box : {editor->txta, editor->txtb, editor->txtc}) box->setText("5.431");
    for (QLineEdit* box : {editor->txtAlpha, editor->txtBeta, editor->txtGamma}) box->setText("90");
    editor->txtZ->setText("8");
    editor->txtContents->setText("Si");
    editor->cmdUpdate->click();
    // 5.431 cubed is 160.19. Eight silicon atoms of about 28.09 in that volume give a density of
    // 2.33.
    EXPECT_EQ(Str(editor->lblCellVol->text()), "160.19");
    EXPECT_EQ(Str(editor->lblDens->text()), "2.33");
    const float mustar = ToSingle(p.item("mustar"));
    EXPECT_EQ(Str(editor->lblMassAbs->text()), RegionalGeneralText(mustar));
    // From now on the pattern holds the whole cell: every refresh calculates again.
    p.item("Density", Variant::R4(1));
    editor->UpdatePatternInformation();
    EXPECT_FLOAT_EQ(ToSingle(p.item("Density")), 2.33f);
    // The skip comes last on purpose of order: the checks above have already run, and only the
    // comparison with the outside reference values needs the library.
    if (!trov::pattern::testing::PythonHas("xraylib")) GTEST_SKIP() << "python3-xraylib is not installed";
    const auto values = trov::pattern::testing::RunPython(
        "import xraylib as x\nprint(x.CS_Total_CP('Si', x.LineEnergy(29, x.KA_LINE)))\n");
    ASSERT_TRUE(values && values->size() == 1);
    // The reference is the total cross-section of silicon at the K-alpha line of copper, element
    // 29. Two percent is allowed between the two sets of tables.
    EXPECT_NEAR(mustar, (*values)[0], 0.02 * (*values)[0]);
}

TEST_F(PatternEditorTest, EnterManuallyTakesTheDialogsValues) {
    Pattern p;
    Processed(p, false, false, true);
    auto editor = Edit(p);
    // Both answers are queued at the start, one for each time the dialog opens. The cast in each
    // relies on the dialog name given with it.
    ModalAnswers answers;
    answers.Then("frmAdvanced", [](QDialog& d) {
        auto& manual = static_cast<frmAdvanced&>(d);
        manual.txtDens->setText("1.50");
        manual.txtAbsCoeff->setText("6");
        manual.txtCellVol->setText("");
        manual.txtFormMass->setText("0");
        manual.cmdOK->click();
    });
    answers.Then("frmAdvanced", [](QDialog& d) { static_cast<frmAdvanced&>(d).cmdCancel->click(); });
    editor->Command2->click();
    EXPECT_EQ(Str(editor->lblDens->text()), "1.50");
    EXPECT_EQ(ToText(p.item("Density")), "1.50");
    EXPECT_EQ(Str(editor->lblAbs->text()), "6");
    // The mass value is the absorption coefficient divided by the density: 6 / 1.5 = 4. The
    // density itself is kept as typed, so its text stays "1.50".
    EXPECT_EQ(Str(editor->lblMassAbs->text()), "4");
    EXPECT_FLOAT_EQ(ToSingle(p.item("mustar")), 4);
    // An empty box and a 0 both count as not given and leave no item in the pattern.
    EXPECT_FALSE(p.exists("cell_vol") || p.exists("form_mass"));
    // The dialog keeps what was typed; Cancel changes nothing.
    p.item("Density", Text("2"));
    editor->Command2->click();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(Str(frmAdvancedInstance().txtDens->text()), "1.50");
    EXPECT_EQ(ToText(p.item("Density")), "2");
}

// ---- Menus, clipboard, exports

TEST_F(PatternEditorTest, TheClipboardCommandsFindTheirBoxByItsText) {
    Pattern p;
    Processed(p, false, false, true);
    auto editor = Edit(p);
    EXPECT_FALSE(editor->itmCut->isEnabled());
    QTest::mouseClick(editor->txtFormula, Qt::LeftButton);
    EXPECT_TRUE(editor->itmCut->isEnabled() && editor->itmCopy->isEnabled() && editor->itmpaste->isEnabled());
    editor->txtChemicalName->setText("same");
    editor->txtFormula->setText("same");
    // A widget gets the keyboard focus only in an active window, and both changes take effect once
    // events are handled. The commands below depend on the focus, so it is asserted first.
    editor->activateWindow();
    editor->txtFormula->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), editor->txtFormula);
    // With the same text in both boxes Copy and Cut act on the name box.
    editor->txtFormula->setSelection(0, 2);
    editor->itmCopy_Click();
    EXPECT_EQ(prompter_->messages().back(), "No selection to Copy.");
    editor->txtChemicalName->setSelection(0, 2);
    editor->itmCut_Click();
    EXPECT_EQ(Str(editor->txtChemicalName->text()), "me");
    EXPECT_EQ(Str(editor->txtFormula->text()), "same");
    EXPECT_EQ(Str(QApplication::clipboard()->text()), "sa");
    EXPECT_TRUE(editor->itmUndo->isEnabled());
    // Cut in the name box, Undo while the formula box has the focus: the formula box gets it.
    editor->txtChemicalName->setText("Quartz");
    editor->txtChemicalName->setFocus();
    QCoreApplication::processEvents();
    // Cuts only the Q, but Undo puts back the whole text from before the cut, so the formula box
    // ends with "Quartz" and not with one letter.
    editor->txtChemicalName->setSelection(0, 1);
    editor->itmCut_Click();
    EXPECT_EQ(Str(editor->txtChemicalName->text()), "uartz");
    editor->txtFormula->setFocus();
    QCoreApplication::processEvents();
    editor->itmUndo_Click();
    EXPECT_EQ(Str(editor->txtFormula->text()), "Quartz");
    // Paste replaces the selection of its box.
    QApplication::clipboard()->setText("Si");
    editor->txtChemicalName->setFocus();
    QCoreApplication::processEvents();
    // All five letters of "uartz" are selected, so the pasted text replaces the whole content. The
    // pattern's name follows at once, without a save.
    editor->txtChemicalName->setSelection(0, 5);
    editor->itmPaste_Click();
    EXPECT_EQ(Str(editor->txtChemicalName->text()), "Si");
    EXPECT_EQ(p.ChemicalName(), "Si");
    // Paste with an empty clipboard says so and leaves Undo on.
    QApplication::clipboard()->clear();
    editor->itmPaste_Click();
    EXPECT_EQ(prompter_->messages().back(), "Nothing to paste.");
    // Focus on a control whose text is in neither box: nothing to copy.
    editor->cmdClose->setFocus();
    QCoreApplication::processEvents();
    editor->itmCopy_Click();
    EXPECT_EQ(prompter_->messages().back(), "No selection to Copy.");
    EXPECT_FALSE(editor->itmQuit->isEnabled());
}

TEST_F(PatternEditorTest, TheFileMenuEnablesThePeakListExport) {
    Pattern p;
    FillPattern(p, 10, 40, 301, {});
    auto editor = Edit(p);
    // The entry's state is worked out when the menu is about to open, so the signal is sent here
    // in place of a user opening it.
    emit editor->mnuFile->aboutToShow();
    EXPECT_FALSE(editor->mnuExportPeaks->isEnabled());
    Pattern q;
    Processed(q, false, false, true);
    auto other = Edit(q);
    emit other->mnuFile->aboutToShow();
    EXPECT_TRUE(other->mnuExportPeaks->isEnabled());
}

TEST_F(PatternEditorTest, ThePeakListUnderAGermanLocale) {
    // Copied into a string because the pointer that setlocale returns may be overwritten by the
    // next call. If the German locale is missing, the call changes nothing and the skip has
    // nothing to restore.
    const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    SetSystemDecimalSeparator(",");
    Pattern p;
    p.StartAngle(10);
    p.EndAngle(15);
    // Eleven points from 10 to 15 are 0.5 apart, so index 6 is the peak at 10 + 5 * 0.5 = 12.5
    // with the height 0.75.
    p.profile(FloatArray({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    p.ProcessedProfile(FloatArray({0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 0.75f, 0.2f, 0.1f, 0.1f, 0.1f, 0.1f}));
    p.peaks(PeakListValue({6}));
    p.ChemicalName("Quartz");
    p.fileName("C:\\data\\run12.raw");
    auto editor = Edit(p);
    EXPECT_EQ(Str(editor->GridText(1, 0)), "12,500");
    EXPECT_EQ(Str(editor->GridText(1, 1)), "0,750");
    const std::string target = PathOf("peaks.txt");
    prompter_->QueueFile(Chosen(target));
    editor->mnuExportPeaks_Click();
    // Both settings are put back before the ASSERT below, which would leave the test at once and
    // let the German locale reach later tests.
    std::setlocale(LC_ALL, oldLocale.c_str());
    SetSystemDecimalSeparator(".");
    ASSERT_FALSE(prompter_->asked().empty());
    EXPECT_EQ(prompter_->asked().back().file.initialName, "Peak List for Pattern run12.raw");
    EXPECT_EQ(prompter_->asked().back().file.filterIndex, 1);
    // The file has decimal points although the grid showed commas, so it reads the same under
    // every locale. Lines end in CR LF.
    EXPECT_EQ(ReadFile(target), "Peak list for pattern: Quartz (C:\\data\\run12.raw).\r\n\r\n12.500\t0.750\r\n");
}

TEST_F(PatternEditorTest, ThePatternExportAndTheRestrictedUser) {
    Pattern p;
    Processed(p, false, false, true);
    p.fileName("C:\\data\\run12.raw");
    auto editor = Edit(p);
    const std::string target = PathOf("out.pat");
    prompter_->QueueFile(Chosen(target));
    editor->cmdSaveAs->click();
    // The proposed name drops the folder and swaps the extension .raw for .pat.
    EXPECT_EQ(prompter_->asked().back().file.initialName, "run12.pat");
    EXPECT_EQ(prompter_->asked().back().file.filterIndex, 2);
    EXPECT_TRUE(std::filesystem::exists(target));
    prompter_->QueueFile(Chosen(PathOf("out.Txt")));
    editor->itmExport->trigger();
    EXPECT_EQ(prompter_->messages().back(),
              "Sorry, that file format is unsupported. Only .cif,.txt,.csv and .pat files may be imported.");
    // In the submission edition a user without the superuser flag exports by neither way.
    MDIMainValues().velk = true;
    PatternEditor restricted;
    restricted.SetPattern(&p);
    restricted.hide();
    EXPECT_FALSE(restricted.itmExport->isEnabled());
    const std::size_t asked = prompter_->asked().size();
    // The button's handler has to turn the user away itself, before any file dialog: the count of
    // questions must not grow.
    restricted.cmdSaveAs->click();
    EXPECT_EQ(prompter_->asked().size(), asked);
    MDIMainValues().velk = false;
}

TEST_F(PatternEditorTest, TheBackgroundViewLeavesTheEditorsPatternUnchanged) {
    Pattern p;
    Processed(p, false, true, true);
    auto editor = Edit(p);
    const std::vector<float> processed = Floats(p.ProcessedProfile());
    const std::vector<std::int32_t> peaks = Peaks(p);
    std::vector<std::string> names;
    ModalAnswers answers;
    // The dialog is modal, so this runs while the menu action below is still being handled. The
    // series names are collected by reference and compared after the dialog has closed.
    answers.Then("frmBackgroundView", [&](QDialog& d) {
        auto& view = static_cast<frmBackgroundView&>(d);
        for (std::int16_t i = 1; i <= view.Graph1->SeriesCount(); ++i) names.push_back(view.Graph1->SeriesName(i));
        EXPECT_EQ(Str(view.windowTitle()), "Subtracted Background Curve");
        EXPECT_EQ(Str(view.Label1->text()), "");
        // The editor's own pattern is smoothed, so "False" here shows that the view works on a
        // separate pattern. The checks after the dialog confirm that nothing flowed back.
        EXPECT_EQ(ToText(view.ViewedPattern().item("Smoothed")), "False");
        view.cmdClose->click();
    });
    editor->itmShowBG->trigger();
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(names, (std::vector<std::string>{"bgsub", "Processed"}));
    EXPECT_EQ(Floats(p.ProcessedProfile()), processed);
    EXPECT_EQ(Peaks(p), peaks);
    EXPECT_FALSE(p.exists("Fourier Transform"));
}

TEST_F(PatternEditorTest, TheFourierViewAndATooShortPattern) {
    Pattern p;
    Processed(p, false, false, true);
    frmBackgroundView view;
    // With false the view shows the Fourier transform, with true the background curve.
    view.setDataSources(p, false);
    view.show();
    ASSERT_EQ(view.Graph1->SeriesCount(), 2);
    const graph::GraphSeries& transform = view.Graph1->SeriesAt(1);
    EXPECT_FLOAT_EQ(view.Graph1->SeriesStartAngle(1), 1);
    EXPECT_FLOAT_EQ(view.Graph1->SeriesEndAngle(1), static_cast<float>(transform.PointCount));
    // The transform is drawn against its point numbers, from 1 to PointCount, and the profile is
    // stretched to the same end so that both fill one axis.
    EXPECT_FLOAT_EQ(view.Graph1->SeriesEndAngle(2), static_cast<float>(transform.PointCount));
    EXPECT_NE(Str(view.Label1->text()).find("   ("), std::string::npos);
    EXPECT_FALSE(p.exists("Fourier Transform"));

    Pattern shortOne;
    shortOne.StartAngle(10);
    shortOne.EndAngle(11);
    shortOne.profile(FloatArray({1, 2, 3, 4, 5, 6, 7, 8, 9}));  // upper bound 9
    frmBackgroundView empty;
    empty.setDataSources(shortOne, true);
    empty.show();
    // Nine points are too few to work with; the window still opens but draws no series.
    EXPECT_EQ(empty.Graph1->SeriesCount(), 0);
}
