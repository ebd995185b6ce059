// The commands of frmMatch whose windows are the matching window's companions: the peak
// comparison (frmGraphPeek), the difference plot (frmDifference), the residual (frmResidual)
// and the missing-phase check.

#include <QCheckBox>
#include <QLabel>

#include <cmath>

#include "app/core/patterns_at_one_x.h"
#include "app/core/edition.h"
#include "app/core/numeric_value.h"
#include "app/core/settings.h"
#include "app/matching/number_text.h"
#include "app/matching/peak_comparison.h"
#include "app/matching/qt/frm_difference.h"
#include "app/matching/qt/frm_graph_peek.h"
#include "app/matching/qt/frm_match.h"
#include "app/matching/qt/frm_residual.h"
#include "app/matching/residual_commands.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

// 1 / the pattern's "Scale Factor"; 1 when it has none.
float XLabelScale(const Pattern& p) { return 1.0f / DisplayScaleFactor(p); }

}  // namespace

// Steps through the peak comparison between the sample and the reference in the current grid row.
// Without results, a database or a matching record it does nothing.
void frmMatch::itmShowPeakMatching_Click() {
    if (!mHaveResults || !mDatabase) return;
    try {
        const std::string id = results.RowId(CurrentGridRow());
        // A row without an id gets index 0, which the next line turns away together with failed
        // lookups; usable indexes start at 1.
        const std::int32_t index = id.empty() ? 0 : mDatabase->ItemIndex(id);
        if (index < 1) return;
        const std::unique_ptr<Pattern> reference = mDatabase->GetPattern(index);
        if (!reference) return;
        PeakComparisonInput in;
        in.threshold = PeakComparisonThreshold(*mSample);
        in.dataResolution = Prefs().DataResolution;
        in.sampleIndex = mSampleIndex;
        in.referenceIndex = index;
        // Both at one x, whatever factor each was stored with: the coarser one read onto the finer.
        const double factor = MeetAtOneX(*mSample, *reference);
        // These own the converted copies and stay null when a pattern already has the common
        // factor. They must outlive the walk, since sample and other refer either to them or to
        // the originals.
        std::unique_ptr<Pattern> sampleMoved, referenceMoved;
        if (StoredFactor(*mSample) != factor) sampleMoved = PatternAtFactor(*mSample, factor);
        if (StoredFactor(*reference) != factor) referenceMoved = PatternAtFactor(*reference, factor);
        const Pattern& sample = sampleMoved ? *sampleMoved : *mSample;
        const Pattern& other = referenceMoved ? *referenceMoved : *reference;
        // The callback returns true only when the overlay window answered 1; its second argument
        // is not used.
        WalkPeakComparison(sample, other, in, [&](const ComparedPeak& peak, bool) {
            return ShowPeakOverlay(sample, peak.left, peak.right, other, peak.info, peak.compared, peak.peakNumber,
                                   this, std::pair{peak.xLeft, peak.xRight}) == 1;
        });
    } catch (...) {
    }
}

// Chooses what to subtract by last_thing_done: 5 compares the two patterns named by the current
// cell's row and column, 3 compares the sample with a reference at its fitted share, and other
// values compare the sample with the reference at factor and share 1.
void frmMatch::itmShowDifferencePlot_Click() {
    if (!mHaveResults || !mDatabase) return;
    try {
        const int row = CurrentGridRow();
        if (last_thing_done == 5) {
            const char sep = UserSeparator();
            // The first name comes from column 0 of the current row, the second from row 0 of the
            // current column. Both are read with the user's separator.
            const std::int32_t a = mDatabase->ItemIndex(results.Text(row, 0, sep));
            const std::int32_t b = mDatabase->ItemIndex(results.Text(0, CurrentGridColumn(), sep));
            // The same record on both sides, as on the grid's diagonal, has no difference to plot.
            if (a == b) return;
            const std::unique_ptr<Pattern> first = a > 0 ? mDatabase->GetPattern(a) : nullptr;
            const std::unique_ptr<Pattern> second = b > 0 ? mDatabase->GetPattern(b) : nullptr;
            if (first && second) PlotPatternDifference(*first, *second, 1.0f, 1.0f, 0, XLabelScale(*second), this);
            return;
        }
        const std::string id = results.RowId(row);
        const std::int32_t index = id.empty() ? 0 : mDatabase->ItemIndex(id);
        if (index < 1) return;
        const std::unique_ptr<Pattern> reference = mDatabase->GetPattern(index);
        if (!reference) return;
        // These defaults hold unless a fit was the last action. After a fit, a missing or
        // non-numeric SVDresult makes factor 0, while an unreadable percentage leaves share at 1.
        float factor = 1.0f, share = 1.0f;
        if (last_thing_done == 3) {
            // The fitted share as the decomposition stored it; the grid's percentage is shown.
            factor = static_cast<float>(NumericValue(reference->item("SVDresult")).value_or(0.0));
            // The percentage stands in the third column from the right: with 9 columns that is
            // column 6, counting from 0. The cell is both written and parsed with '.', so the
            // user's separator cannot disturb it, and a text of 25.0 gives a share of 0.25.
            const int column = results.ColumnCount() - 3;
            if (const auto percent = NumberFromText(results.Text(row, column, '.'), '.'))
                share = static_cast<float>(*percent / 100.0);
        }
        PlotPatternDifference(*mSample, *reference, factor, share, index, XLabelScale(*reference), this);
    } catch (...) {
    }
}

// Needs a grid with at least two rows whose last action was the fit (last_thing_done 3). A failed
// collection is reported, whereas a fit with no phases ends silently.
void frmMatch::cmdResidual_Click() {
    if (!mHaveResults || !mDatabase || GridRows() < 2 || last_thing_done != 3) return;
    const std::optional<FitPhases> fit =
        CollectFitPhases(results, *mDatabase, offset_check1->isChecked(), PhaseCollection::Residual);
    if (!fit) {
        MsgBox(kResidualFailure);
        return;
    }
    if (fit->phases.empty()) return;
    frmResidual w(this);
    // Fill the window before exec(), which blocks until it is closed. The window keeps a pointer
    // to the database, so mDatabase must stay in place meanwhile.
    w.SetupRes(fit->phases, *mSample, *mDatabase, Prefs().UseOriginalProfileForResidual == 1);
    w.exec();
}

void frmMatch::cmdMissing_Click() {
    if (IsBusy()) return;
    RunMissingPhaseCheck();
}

// The outcome is ignored; the check works from the results grid. Unlike cmdMissing_Click this
// entry does not test IsBusy(), so the check can run while an analysis is still in progress.
void frmMatch::MissingPhaseCheck(const QuantOutcome&) { RunMissingPhaseCheck(); }

// Looks for a phase that the fit does not explain, asks whether to include it, stores a simulated
// one and starts the analysis again. addedSimPhase ends up true only if the phase was stored.
void frmMatch::RunMissingPhaseCheck() {
    // Used up until the next analysis or new data, whatever follows.
    if (mMissingChecked) return;
    // Set before the other tests, so even a check that stops early counts as done. Without it, the
    // analysis started at the end could lead back here and repeat without end.
    mMissingChecked = true;
    addedSimPhase = false;
    if (!mHaveResults || !mDatabase || GridRows() < 2 || last_thing_done != 3) return;
    const MissingPhaseSettings settings = CurrentMissingPhaseSettings();
    const std::optional<FitPhases> fit =
        CollectFitPhases(results, *mDatabase, offset_check1->isChecked(), PhaseCollection::MissingPhases);
    if (!fit) return;
    MissingPhaseFinding finding;
    setCursor(Qt::WaitCursor);
    finding = FindMissingPhase(*fit, *mSample, *mDatabase, settings);
    unsetCursor();
    // Recorded even when nothing is suspected; after a successful store it is replaced by the name
    // the database record was given.
    mSimPhaseName = finding.name;
    if (!finding.suspected) return;
    // With recalculateUnasked set, the left operand is false and the question is never shown.
    if (!settings.recalculateUnasked &&
        MsgBox("Possible missing phases detected; recalculate to include them?", MsgStyle::YesNo) != MsgAnswer::Yes) {
        addedSimPhase = false;
        return;
    }
    const std::string stored = AddSimulatedPhase(finding, *mDatabase);
    // An empty name is how AddSimulatedPhase reports failure; the analysis is then not repeated.
    if (stored.empty()) {
        MsgBox(kAddFailure);
        return;
    }
    mSimPhaseName = stored;
    // Set before the analysis is started again. If one is still running, rerunAnalysis_ leaves a
    // request for it instead of starting a second one inside the first.
    addedSimPhase = true;
    // The analysis runs again with the simulated phase; its own check finds the check used up.
    if (IsBusy()) rerunAnalysis_ = true;
    else cmdOffset_Click();
}

}  // namespace trov::app
