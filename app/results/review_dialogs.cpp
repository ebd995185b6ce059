/*
 * Holds the values and decisions behind three review dialogs: replacing a sample's nearest known
 * phase, listing the samples flagged non-crystalline, and examining possible mixtures. For each,
 * setDataSources fills the model from the databases and must run before Show, which hands the
 * model to an installed shower or, with none, falls back to the prompter or a message box. The
 * answer is left in doneCancel and, for the nearest phase, result, for the caller to read
 * afterwards. Record and phase numbers are one-based as in the databases, while the vectors
 * holding their names start at 0.
 */
#include "app/results/review_dialogs.h"

#include <QPushButton>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/core/data_archive.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/pattern.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/matching/number_text.h"
#include "app/matching/qt/frm_residual.h"
#include "app/runs/amorphous_check.h"
#include "app/runs/nearest_phase_values.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

// A missing item and one that does not convert to a number give the same empty result, so callers
// can tell "no usable value" from a stored 0. Other exceptions pass through.
std::optional<double> NumericItem(const Pattern& p, std::string_view name) {
    if (!p.exists(name)) return std::nullopt;
    try {
        return ToSingle(p.item(name));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

std::string Listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// A static inside a function exists from its first use, so a shower can be installed at any point
// of start-up. The test in Show relies on an empty shower meaning that no window is installed.
frmNearestPhase::Shower& NearestPhaseShower() {
    static frmNearestPhase::Shower shower;
    return shower;
}

frmZTamorphList::Shower& AmorphListShower() {
    static frmZTamorphList::Shower shower;
    return shower;
}

frmZTExamineMixtures::Shower& MixturesShower() {
    static frmZTExamineMixtures::Shower shower;
    return shower;
}

}  // namespace

// Returns the shower that was in place, so a caller can put it back later; passing an empty one
// brings back the text form.
frmNearestPhase::Shower frmNearestPhase::SetShower(Shower shower) {
    return std::exchange(NearestPhaseShower(), std::move(shower));
}

frmZTamorphList::Shower frmZTamorphList::SetShower(Shower shower) {
    return std::exchange(AmorphListShower(), std::move(shower));
}

frmZTExamineMixtures::Shower frmZTExamineMixtures::SetShower(Shower shower) {
    return std::exchange(MixturesShower(), std::move(shower));
}

// Keeps plain pointers to the sample and the known phases, so both must outlive the showing. The
// outcome starts as cancelled, with -1 for no phase chosen.
void frmNearestPhase::setDataSources(const Pattern& sample, const DataArchive& knownPhases, std::int16_t nearest) {
    phases_.clear();
    for (std::int32_t j = 1; j <= knownPhases.count(); ++j) phases_.push_back(knownPhases.itemName(j));
    sample_ = GetFileNamePart(sample.fileName());
    samplePattern_ = &sample;
    knownPhases_ = &knownPhases;
    nearest_ = nearest;
    doneCancel = true;
    result = -1;
}

// Fills the label texts for known phase k, counted from 1. With k below 1, or before
// setDataSources, the rank reads "Error!" and the other values are dashes.
void frmNearestPhase::showMatchValues(std::int16_t k) {
    if (k < 1 || samplePattern_ == nullptr || knownPhases_ == nullptr) {
        lblRankValue = "Error!";
        lblSpear = lblPara = lblKS = lblparaPeaks = "-";
        return;
    }
    const std::unique_ptr<Pattern> reference = knownPhases_->GetPattern(k);
    const NearestPhaseValues v = NearestPhaseMatchValues(*samplePattern_, reference.get());
    const char separator = UserSeparator();
    lblRankValue = CombinedRankText(NearestPhaseRank(v, Prefs()), separator);
    lblSpear = FixedText(v.spearman, 3, separator);
    lblPara = FixedText(v.parametric, 3, separator);
    lblKS = FixedText(v.kolSmir, 3, separator);
    lblparaPeaks = FixedText(v.paraPeaks, 3, separator);
}

// Here selected counts from 0 while nearest_ and result count from 1: with nearest_ 3, selected 2
// is the phase already held and counts as No without a question, and selected 4, once confirmed,
// gives result 5. True means the dialog is settled; false, after Cancel at the question, leaves
// doneCancel and result as they were.
bool frmNearestPhase::cmdOK_Click(int selected) {
    const MsgAnswer sure = selected != nearest_ - 1 ? MsgBox(kConfirm, MsgStyle::YesNoCancel | MsgStyle::Question)
                                                    : MsgAnswer::No;
    if (sure == MsgAnswer::Yes) {
        doneCancel = false;
        result = static_cast<std::int16_t>(selected + 1);
        return true;
    }
    if (sure == MsgAnswer::No) {
        doneCancel = true;
        result = -1;
        return true;
    }
    return false;
}

void frmNearestPhase::Show() {
    if (NearestPhaseShower()) {
        // Cancelled unless a button says otherwise; no known phase shows nothing.
        doneCancel = true;
        if (phases_.empty()) return;
        NearestPhaseShower()(*this);
        return;
    }
    std::string prompt = "Nearest known phase of " + sample_ + ":\n";
    for (std::size_t j = 0; j < phases_.size(); ++j) prompt += std::to_string(j + 1) + " - " + phases_[j] + "\n";
    // Must come before the prompt is finished, since it fills the label texts joined in below. The
    // values shown are those of the nearest phase and are not worked out again for another number
    // typed in.
    showMatchValues(nearest_);
    prompt += "Matching results to selected known phase:\nOverall Rank: " + lblRankValue + "\nSpearman: " + lblSpear +
              "\nParametric: " + lblPara + "\nKol-Smir: " + lblKS + "\nPara Peaks: " + lblparaPeaks + "\n";
    // Only Cancel at the confirmation goes round again; each other path sets doneCancel and result
    // and returns.
    for (;;) {
        const std::optional<std::string> answer =
            CurrentPrompter().Input({prompt, kCaption, std::to_string(nearest_)});
        if (!answer) {
            doneCancel = true;
            result = -1;
            return;
        }
        const std::optional<double> number = NumberFromText(*answer, '.');
        std::int16_t chosen = 0;
        // The range is tested before the cast, which drops any fraction: 2.7 selects phase 2.
        if (number && *number >= 1 && *number <= static_cast<double>(phases_.size()))
            chosen = static_cast<std::int16_t>(*number);
        // The prompt offers the current phase as its default, so accepting it unchanged ends as a
        // cancel, with no question asked.
        if (chosen == nearest_) {
            doneCancel = true;
            result = -1;
            return;
        }
        const MsgAnswer sure = MsgBox(kConfirm, MsgStyle::YesNoCancel | MsgStyle::Question);
        if (sure == MsgAnswer::Yes) {
            doneCancel = false;
            result = chosen;
            return;
        }
        if (sure == MsgAnswer::No) {
            doneCancel = true;
            result = -1;
            return;
        }
    }
}

// Pads the whole part to at least two digits after rounding to one decimal: "5.3" becomes "05.3",
// "12.5" stays, and "-3.0" becomes "-03.0" because the zero goes in after the sign.
std::string AmorphIndicatorText(double value, char separator) {
    std::string text = FixedText(value, 1, separator);
    const std::size_t digits = text[0] == '-' ? 1 : 0;
    const std::size_t point = text.find(separator);
    if (point != std::string::npos && point - digits < 2) text.insert(digits, 2 - (point - digits), '0');
    return text;
}

void frmZTamorphList::setDataSources(DataArchive& samples, std::int16_t flag) {
    // The cast selects the const overload; without it this call would recurse without end. That
    // overload clears writable_, so the flag can only be set after it.
    setDataSources(static_cast<const DataArchive&>(samples), flag);
    writable_ = true;
}

// Returns true only once the changed record has been written back and flushed. A record outside 1
// to count, a read-only database, an unreadable record or a failed update gives false.
bool frmZTamorphList::WriteCrystalline(DataArchive& samples, std::int32_t record, bool crystalline) {
    // The record is read afresh: the window's copy may carry the smoothing and background of
    // its drawing, which must not reach the database.
    if (record < 1 || record > samples.count() || samples.ReadOnly()) return false;
    const std::unique_ptr<Pattern> p = samples.GetPattern(record);
    if (!p) return false;
    try {
        p->item("crystalline", Variant::I2(crystalline ? 1 : 0));
    } catch (...) {
        return false;
    }
    if (UpdatePatternAt(samples, record, *p) != 0) return false;
    samples.Flush();
    return true;
}

void frmZTamorphList::setDataSources(const DataArchive& samples, std::int16_t /*flag*/) {
    // The list holds its own share of the database, so it does not depend on the caller keeping
    // theirs.
    samples_ = samples.Share();
    writable_ = false;
    // Counts all records, not just the listed ones: Show uses it to tell an empty database from
    // one with nothing to list.
    records_ = samples.count();
    rows.clear();
    lines.clear();
    const char separator = UserSeparator();
    for (std::int32_t i = 1; i <= samples.count(); ++i) {
        const std::unique_ptr<Pattern> p = samples.GetPattern(i);
        if (!p) continue;
        const std::optional<double> crystalline = NumericItem(*p, "crystalline");
        // Only a stored value of exactly 0 puts a sample on the list; one without a usable value
        // is passed over.
        if (!crystalline || *crystalline != 0) continue;
        Row row;
        // Skipped records leave gaps, so the database index is kept with the row: if records 2 and
        // 5 are listed, rows[1].record is 5.
        row.record = i;
        row.name = GetFileNamePart(p->fileName());
        // A row lacking a value is still listed.
        double indicator = 0.0;
        if (const std::optional<double> stored = NumericItem(*p, "amorphIndicator")) {
            indicator = *stored;
        } else {
            try {
                // Going through text rounds the computed value to two decimals. The point is fixed
                // at both ends, so the user's separator cannot upset reading it back.
                indicator = NumberFromText(FixedText(ToSingle(p->AmorphousModel(false)), 2, '.'), '.').value_or(0.0);
            } catch (...) {
            }
        }
        try {
            const Variant peaks = p->peaks();
            if (IsArray(peaks)) row.peaks = peaks.deref().array()->upperBound();
        } catch (...) {
        }
        row.indicator = AmorphIndicatorText(indicator, separator);
        // The text has to be built before the row is moved into rows below, which may leave its
        // strings empty.
        lines.push_back(std::to_string(row.record) + "\t" + row.name + "\t" + std::to_string(row.peaks) + "\t" +
                        row.indicator);
        rows.push_back(std::move(row));
    }
}

void frmZTamorphList::Show() const {
    if (AmorphListShower()) {
        // An empty database closes the window without a word.
        if (records_ < 1) return;
        if (!lines.empty()) {
            AmorphListShower()(*this);
            return;
        }
    }
    // Also reached with a window installed when the database has records but none are listed, so
    // the user is told so instead of seeing an empty list.
    MsgBox(lines.empty() ? std::string(kNone)
                         : "Non-crystalline samples:\nIndex\tSample\tPeaks\tIndicator\n" + Listed(lines),
           MsgStyle::OKOnly);
}

void frmZTExamineMixtures::setDataSources(const DataArchive& samples, std::int16_t /*flag*/,
                                          DataArchive& knownPhases, const std::string& outputFolder) {
    grid.clear();
    gridResults.clear();
    // Shares keep both databases available to the residual command until ForgetSources lets them
    // go.
    samplesDb_ = samples.Share();
    knownPhases_ = knownPhases.Share();
    shown_ = 0;
    // The full record count is kept, not the number of mixtures, because reading the results table
    // needs it.
    samples_ = samples.count();
    for (std::int32_t i = 1; i <= samples_; ++i) {
        const std::unique_ptr<Pattern> p = samples.GetPattern(i);
        if (!p) continue;
        const std::optional<double> flag = NumericItem(*p, "possMixture");
        if (flag && *flag == 1) grid.push_back({i, GetFileNamePart(p->fileName())});
    }
    numMixtures = static_cast<std::int16_t>(grid.size());
    phaseNames_.clear();
    // Name j goes to position j - 1, so the order must stay that of the database for the table's
    // phases to get the right names.
    for (std::int32_t j = 1; j <= knownPhases.count(); ++j) phaseNames_.push_back(knownPhases.itemName(j));
    folder_ = outputFolder;
}

// Reads the results with the same sizes and limits as UpdateDisplay but looks only at whether the
// reading was complete; the rows on show are untouched.
bool frmZTExamineMixtures::ResultsReadable() const {
    return ReadMixtureTable(folder_, samples_, static_cast<std::int32_t>(phaseNames_.size()),
                            {Prefs().ZTminQuantValue, Prefs().ZTmaxQuantError})
        .complete;
}

// Drops only the shares. The grid, names and rows stay, but cmdResidual_Click does nothing from
// then on.
void frmZTExamineMixtures::ForgetSources() {
    samplesDb_.reset();
    knownPhases_.reset();
}

// Reads the results folder again on each call and replaces gridResults, so values edited by double
// click are lost. A number below 1 changes nothing.
void frmZTExamineMixtures::UpdateDisplay(std::int16_t s) {
    if (s < 1) return;
    // Remembered so that cmdResidual_Click loads the sample whose rows are on show.
    shown_ = s;
    const MixtureTable table = ReadMixtureTable(folder_, samples_, static_cast<std::int32_t>(phaseNames_.size()),
                                                {Prefs().ZTminQuantValue, Prefs().ZTmaxQuantError});
    gridResults = MixtureRows(table, s, phaseNames_, UserSeparator());
}

void frmZTExamineMixtures::Show() {
    // The window shown holds shares of its own; this dialog keeps no database open after it.
    struct Forget {
        frmZTExamineMixtures& dialog;
        // Runs on every way out of Show, exceptions included, so a shower must take its own copy
        // of the dialog before it returns.
        ~Forget() { dialog.ForgetSources(); }
    } forget{*this};
    doneCancel = false;
    if (MixturesShower() && samples_ < 1) {
        doneCancel = true;
        return;
    }
    if (grid.empty()) {
        doneCancel = true;
        MsgBox(kNone, MsgStyle::OKOnly);
        return;
    }
    if (MixturesShower()) {
        // A results file that does not read to its end closes the window without a word.
        if (!ResultsReadable()) {
            doneCancel = true;
            return;
        }
        MixturesShower()(*this);
        return;
    }
    std::string text = "Possible mixtures:\n";
    for (const GridRow& r : grid) {
        text += std::to_string(r.record) + "\t" + r.file + "\n";
        // Each call replaces gridResults, so a record's rows are added to the text before the next
        // record is read.
        UpdateDisplay(static_cast<std::int16_t>(r.record));
        for (const MixtureRow& m : gridResults) text += "\t" + m.phase + "\t" + m.fraction + "\t" + m.error + "\t" + m.raw + "\n";
    }
    MsgBox(text, MsgStyle::OKOnly);
}

// Rows count from 1 here, so row 2, column 1 edits gridResults[1].fraction, and row 0 is ignored.
// Only the rows in memory change.
void frmZTExamineMixtures::gridResults_DblClick(int row, int col) {
    if (!chkAllowEdit || row < 1 || static_cast<std::size_t>(row) > gridResults.size() || col < 0 || col > 3) return;
    MixtureRow& r = gridResults[static_cast<std::size_t>(row) - 1];
    std::string* cells[] = {&r.phase, &r.fraction, &r.error, &r.raw};
    std::string& cell = *cells[col];
    const std::optional<std::string> answer =
        CurrentPrompter().Input({"Enter the replacement value:", AppTitle(), cell});
    // A cancelled prompt or a value that is not accepted leaves the cell as it was.
    if (answer && AcceptedReplacementValue(*answer, UserSeparator())) cell = *answer;
}

// Works from the rows as they now stand, edits included, finding each phase's record by its name.
// No value means the components were refused, while an empty list means there is nothing to
// subtract.
std::optional<std::vector<MixturePhase>> frmZTExamineMixtures::ResidualPhases() const {
    const DataArchive* known = knownPhases_.get();
    const auto components = ResidualComponents(
        gridResults, [known](const std::string& name) { return known ? known->ItemIndex(name) : 0; }, UserSeparator());
    if (!components) return std::nullopt;
    std::vector<MixturePhase> phases;
    for (const ResidualComponent& c : *components) phases.push_back({c.record, c.percent, 0.0f, 1.0f});
    return phases;
}

void frmZTExamineMixtures::cmdResidual_Click() {
    if (gridResults.empty() || samplesDb_ == nullptr || knownPhases_ == nullptr) return;
    try {
        const std::optional<std::vector<MixturePhase>> phases = ResidualPhases();
        // Thrown so that a refusal ends in the same message as any other failure below; an empty
        // list returns silently instead.
        if (!phases) throw std::runtime_error("more than fifteen components");
        if (phases->empty()) return;
        const std::unique_ptr<Pattern> sample = samplesDb_->GetPattern(shown_);
        if (!sample) throw std::runtime_error("no sample");
        frmResidual window;
        window.SetupRes(*phases, *sample, *knownPhases_, Prefs().UseOriginalProfileForResidual == 1);
        window.cmdAddToDatabase->setEnabled(false);
        // Blocks until the window closes, which keeps the local sample and phases alive while it
        // is in use.
        window.exec();
    } catch (...) {
        MsgBox(kResidualFailure, MsgStyle::OKOnly);
    }
}

// One instance serves the whole program, so its values last between showings until setDataSources
// fills it again.
frmZTExamineMixtures& ExamineMixturesDialog() {
    static frmZTExamineMixtures dialog;
    return dialog;
}

}  // namespace trov::app
