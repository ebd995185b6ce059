// The pattern editor's commands: processing, the peak threshold, smoothing and background
// factors, the wavelength, the mask, peak editing in the graph and the grid, the unit-cell page,
// the clipboard of the name and formula boxes, the exports and the background view.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include <algorithm>
#include <functional>

#include "app/core/helpers.h"
#include "app/core/numeric_value.h"
#include "app/core/preprocess_pattern.h"
#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/database/core/pattern_export.h"
#include "app/database/core/peak_list.h"
#include "app/database/frm_advanced.h"
#include "app/database/frm_background_view.h"
#include "app/database/pattern_editor.h"
#include "app/options/frm_bg_options.h"
#include "app/shell/program_values.h"
#include "graph/graph.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// Shown by the mask's Apply when the options select d-spacings; the mask's reset branch does not
// test for them.
constexpr const char* kNotWithDspacings = "Sorry, this option is not yet enabled for use with d-spacings.";

// A command traps its own failures: it ends where it failed and the window goes on.
void Command(const std::function<void()>& body) {
    // Steps done before the throw stay done: nothing is rolled back, so the order of the steps in
    // a body decides what a failure leaves behind. A return inside the body ends the lambda, not
    // the method that called Command.
    try {
        body();
    } catch (const std::exception&) {
    }
}

// Marks a setter busy while it runs, so that the slider it moves does not enter it again.
class BusyFlag {
public:
    // Holds a reference, so the flag must outlive this object. The destructor also runs on an
    // early return or an exception. It sets false rather than the earlier value, so a setter has
    // to test the flag before it creates one of these.
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
};

// Reads back a number that the window holds as label text; the result is empty when NumericValue
// finds none.
std::optional<double> LabelNumber(const QLabel* label) {
    return NumericValue(Variant::Str(BStr(FromQString(label->text()))));
}

// A restricted user of the submission edition may not take patterns out.
bool RestrictedUser() {
    // Both conditions are needed: without velk nobody is restricted, and with it a velk_superuser
    // of 1 lifts the restriction.
    const MainWindowValues& v = MDIMainValues();
    return v.velk && v.velk_superuser != 1;
}

// The text of the window's active control, as the clipboard commands compare it.
std::optional<QString> ActiveControlText(const QWidget* window) {
    // The focus widget is that of the whole application, so a control outside this window counts
    // as no active control.
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != window && !window->isAncestorOf(focus))) return std::nullopt;
    if (const auto* box = qobject_cast<const QLineEdit*>(focus)) return box->text();
    if (const auto* list = qobject_cast<const QComboBox*>(focus)) return list->currentText();
    if (const auto* button = qobject_cast<const QAbstractButton*>(focus)) return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(focus)) return label->text();
    // Other kinds of control yield an empty text, not nullopt, and an empty text compares equal to
    // that of an empty box.
    return QString();
}

}  // namespace

// ---- Processing

void PatternEditor::cmdProcess_Click() {
    EnsureLoaded();
    if (!mPattern) return;
    Command([&] {
        // The order of the steps is background, peaks, smoothing, as in the other uses of
        // ProcessingStates.
        const ProcessingStates steps{cbxBgSub->isChecked() ? 1 : 0, cbxFindPeaks->isChecked() ? 1 : 0,
                                     cbxSmooth->isChecked() ? 1 : 0};
        // mSmoothFactor is not handed in here. A value from the slider gets here through the
        // pattern, which is why SetSmoothingFactor stores its item before it calls this method.
        const float smoothFactor = SmoothFactorOf(*mPattern, Options().smoothFactorText);
        // -1 lies outside the setter's range 0..5 and stands for no explicit factor. It replaces
        // what SetBackgroundFactor has just put into the member; the user's choice stays in the
        // item "BackgroundFactorOverride".
        mBackgroundFactor = -1;
        Reprocess(*mPattern, mPeakThreshold, steps, smoothFactor, mBackgroundFactor);
        // Reached when Reprocess came through; after a failure the states still describe the last
        // successful run.
        mCurrentStates = steps;
        UpdatePatternInformation();
    });
}

void PatternEditor::SetPeakThreshold(float value) {
    // Moving the slider below brings control back here. Without this test the slider's
    // whole-number position would replace the exact value just set.
    if (thresholdBusy_) return;
    EnsureLoaded();
    BusyFlag busy(thresholdBusy_);
    // Clamping comes before the comparison, so 1.7 becomes 1 and a second 1.7 ends at the next
    // line without another search.
    value = std::clamp(value, 0.0f, 1.0f);
    if (value == mPeakThreshold) return;
    Command([&] {
        mPeakThreshold = value;
        lblPeakThreshold->setText(ToQString(RegionalFormat(value, "#0.00")));
        // The slider counts hundredths: a threshold of 0.25 puts it at 25. When the rounding
        // yields no integer the slider stays where it is.
        if (const auto position = RoundedInteger<int>(static_cast<double>(value * 100.0f)))
            sldPeakThreshold->setValue(*position);
        if (mPattern) {
            std::int16_t mode = 0;
            // A new threshold changes just the choice of peaks, so the search runs alone, without
            // smoothing or background subtraction. The item is stored after it, so a search that
            // throws leaves the pattern's old override in place.
            mPattern->PeakSearch(value, mode);
            mPattern->item("PeakThreshOverride", Variant::R4(value));
            UpdatePatternInformation();
        }
    });
}

void PatternEditor::SetSmoothingFactor(float value) {
    if (smoothBusy_) return;
    EnsureLoaded();
    BusyFlag busy(smoothBusy_);
    value = std::clamp(value, 0.0f, 10.0f);
    if (value == mSmoothFactor) return;
    Command([&] {
        mSmoothFactor = value;
        lblSmoothValue->setText(ToQString(RegionalGeneralText(value)));
        // The slider has whole steps while the member, the label and the pattern keep the exact
        // value: 2.4 shows as 2.4 with the slider at 2.
        if (const auto position = RoundedInteger<int>(value)) sliderSmooth->setValue(*position);
        if (mPattern) {
            // Must precede cmdProcess_Click, which takes the smoothing factor from the pattern.
            mPattern->item("SmoothFactorOverride", Variant::R4(value));
            cmdProcess_Click();
            // cmdProcess_Click traps its own failures, so this line is reached, and the window
            // refreshed, even when the processing threw.
            UpdatePatternInformation();
        }
    });
}

void PatternEditor::SetBackgroundFactor(float value) {
    if (backgroundBusy_) return;
    EnsureLoaded();
    BusyFlag busy(backgroundBusy_);
    value = std::clamp(value, 0.0f, 5.0f);
    if (value == mBackgroundFactor) return;
    Command([&] {
        mBackgroundFactor = value;
        lblBGvalue->setText(ToQString(RegionalGeneralText(value)));
        // One slider step is 0.02: a factor of 1.5 gives position 75, and the upper limit 5 gives
        // 250.
        if (const auto position = RoundedInteger<int>(static_cast<double>(value / 0.02f)))
            sliderBackground->setValue(*position);
        if (mPattern) {
            // Stored before the processing starts, because cmdProcess_Click overwrites
            // mBackgroundFactor with -1.
            mPattern->item("BackgroundFactorOverride", Variant::R4(value));
            // Processing itself runs without an explicit factor; the choice travels with the pattern.
            cmdProcess_Click();
            UpdatePatternInformation();
        }
    });
}

void PatternEditor::BackgroundOptions() {
    EnsureLoaded();
    // The options dialog opens even without a pattern; just the processing after it needs one.
    frmBGOptionsInstance().ShowModal();
    if (!mPattern) return;
    Command([&] {
        // A local variable, so this run leaves mBackgroundFactor untouched.
        float backgroundFactor = 0;
        PreprocessPattern(true, *mPattern, mPeakThreshold, cbxBgSub->isChecked(), cbxSmooth->isChecked(),
                          cbxFindPeaks->isChecked(), 0, 0.0f, backgroundFactor);
        // Saved after the preprocessing, so a run that throws skips the saving, the refresh and
        // the reloading alike.
        SavePreferences();
        UpdatePatternInformation();
        LoadPreferences();
    });
}

void PatternEditor::cmbLambda_Click() {
    lblDefault->hide();
    Command([&] {
        const int index = cmbLambda->currentIndex();
        // Entry 6 takes the wavelength typed in the box. A text that is no number leaves the
        // stored wavelength as it was.
        if (index == 6) {
            if (!mPattern) return;
            if (NumericValue(Variant::Str(BStr(Text(txtLambda)))))
                mPattern->item("Wavelength", Variant::R4(TextToSingle(Text(txtLambda))));
            return;
        }
        // Entries 0 to 5 are the anodes; an index of -1 means that nothing is selected.
        if (index < 0 || index > 5) return;
        txtLambda->setText(ToQString(RegionalGeneralText(AnodeWavelength(index))));
        if (!mPattern) return;
        // The wavelength is read back from the box, so the pattern holds the number as shown
        // there. It is stored before the d-values are fetched, since by Bragg's law they depend on
        // it.
        mPattern->item("Wavelength", Variant::R4(TextToSingle(Text(txtLambda))));
        // The ends swap because d falls as the angle grows. With a wavelength of 1.54, a range of
        // 10 to 90 degrees 2-theta runs from d = 8.83 down to 1.09, so the new start is 1.09 and
        // the new end 8.83.
        if (Options().useDspacings) {
            // Both ends come from the 2-theta range before either is stored.
            const float start = mPattern->End_d();
            const float end = mPattern->Start_d();
            mPattern->StartAngle(start);
            mPattern->EndAngle(end);
            mPattern->Interpolate();
            std::int16_t mode = 0;
            // The threshold comes from the label, which has two decimals: 0.256 searches with
            // 0.26.
            mPattern->PeakSearch(TextToSingle(FromQString(lblPeakThreshold->text())), mode);
            FillPeakGrid(mPattern->peaks(), mPattern->ProcessedProfile());
        }
        UpdatePatternInformation();
    });
}

void PatternEditor::cmbTextInfo_Click() {
    if (!mPattern) return;
    Command([&] {
        // The list counts from 0 and GetIndItem is asked from 1, so the first entry fetches item
        // 1.
        const std::string name = mPattern->GetIndItem("CIF Items:", cmbTextInfo->currentIndex() + 1);
        if (name.empty()) return;
        const std::string value = ToText(mPattern->item("CIF Items:" + name));
        // Details are offered for a text with a line break in it; a single line leaves the button
        // disabled.
        cmdShowDetails->setEnabled(value.find_first_of("\r\n") != std::string::npos);
    });
}

void PatternEditor::cmdShowDetails_Click() {
    if (!mPattern) return;
    Command([&] {
        const std::string name = mPattern->GetIndItem("CIF Items:", cmbTextInfo->currentIndex() + 1);
        if (name.empty()) return;
        MsgBox(ToText(mPattern->item("CIF Items:" + name)), MsgStyle::OKOnly, ItemNameToLabel(name));
    });
}

// ---- Mask

void PatternEditor::cmdOK_Click() {
    EnsureLoaded();
    // State 0 makes Apply do nothing, 1 is an ordinary Apply, and any other value, such as the -1
    // from cmdReset_Click, takes the reset branch.
    if (mMaskState == 0 || !mPattern) return;
    const bool resetting = mMaskState != 1;
    // However the command ends, the next Apply is an ordinary one again.
    mMaskState = 1;
    Command([&] {
        if (resetting) {
            // The reset processes the pattern anew with the ticked steps, then drops the peak list
            // and searches again at the current threshold.
            cmdProcess_Click();
            // A plain number in place of an array stands for an empty peak list; RemovePeak's
            // IsArray test turns it away.
            mPattern->peaks(Variant::I2(0));
            std::int16_t mode = 0;
            mPattern->PeakSearch(mPeakThreshold, mode);
            UpdatePatternInformation();
            return;
        }
        if (Options().useDspacings) {
            MsgBox(kNotWithDspacings);
            return;
        }
        // The texts go in and come back through this structure, and both limits are written to
        // their boxes even when the mask was refused.
        MaskBoxes boxes{Text(txtMin), Text(txtmax), Text(txtValue)};
        const bool masked = MaskProcessedRegion(*mPattern, mXScale, boxes, mPeakThreshold);
        txtMin->setText(ToQString(boxes.between));
        txtmax->setText(ToQString(boxes.andValue));
        if (!masked) {
            MsgBox(kMaskNotNumbers);
            return;
        }
        UpdatePatternInformation();
    });
}

void PatternEditor::cmdReset_Click() {
    EnsureLoaded();
    // Selects the reset branch of cmdOK_Click, which does the work.
    mMaskState = -1;
    cmdOK_Click();
}

// ---- Peaks

void PatternEditor::Graph1_Click(short button, short, float x, float y) {
    bool hit = false;
    // A series number of 0 means that no processed profile is drawn, so there is nothing to hit.
    if (mProcessedSeries > 0) {
        try {
            // The hit test runs for either button and writes the number of the peak into
            // mSelectedPeak, which RemovePeak uses later.
            hit = Graph1->PeakHitTest(mProcessedSeries, x, y, mSelectedPeak);
        } catch (const std::exception&) {
            mSelectedPeak = 0;
        }
    }
    if (button == 1) {
        if (hit) {
            // Trapped on its own so that the grid row is selected even if the graph fails. Peaks
            // count from 1 and grid row 0 is the header, so peak 3 is row 3.
            Command([&] { Graph1->SelectedPeak(mProcessedSeries, mSelectedPeak); });
            SelectGridRow(mSelectedPeak);
        }
    } else if (button == 2) {
        // A flipped graph reports x with its sign reversed: -25.3 is kept as 25.3. The point is
        // stored before the menu opens, because AddPeak and SetPeakThresholdFromClick work from
        // it, and popup returns without waiting for the choice.
        mClickX = Graph1->flipped() ? -x : x;
        mClickY = y;
        itmRemovePeak->setEnabled(hit);
        itmAddPeak->setEnabled(mProcessedSeries > 0 && !hit);
        itmAddP->setEnabled(mProcessedSeries > 0 && !hit);
        itmSetPeakThreshold->setEnabled(mProcessedSeries > 0);
        itmPkThr->setEnabled(mProcessedSeries > 0);
        mnuGraph->popup(QCursor::pos());
    }
}

void PatternEditor::Graph1_Drag(short button, short, float x, float y, float xend, float yend) {
    if (button == 1) Command([&] { Graph1->SetBounds(x, y, xend, yend); });
}

void PatternEditor::AddPeak() {
    if (!mPattern) return;
    Command([&] {
        // The search reaches 4 pixels to either side, so the tolerance on screen is the same at
        // every zoom. If 4 pixels span 0.1 degrees, a click at 25.3 searches 25.2 to 25.4.
        const float w = Graph1->PixelsToAngle(4);
        const Variant p = mPattern->ProcessedProfile();
        const std::int32_t lo = mPattern->AngleToIndex(mClickX - w, p);
        const std::int32_t hi = mPattern->AngleToIndex(mClickX + w, p);
        const std::optional<std::int32_t> m = LargestBetween(p, lo, hi);
        if (!m) {
            UpdatePeakCommands();
            return;
        }
        const float v = static_cast<float>(ProfileValue(p, *m).value_or(0));
        // The click must also be near the maximum in height, above or below it: 7 pixels away adds
        // the peak, 8 does not.
        if (std::abs(Graph1->PointToPixelsY(v - mClickY)) >= 8) {
            UpdatePeakCommands();
            return;
        }
        std::vector<std::int32_t> peaks = PeakIndices(mPattern->peaks());
        // The result is the peak's position counted from 1, which serves as both the graph's peak
        // number and the grid row.
        const std::int32_t position = InsertPeak(peaks, *m);
        if (position == 0) return;  // the peak is listed already
        const Variant list = PeakListValue(peaks);
        mPattern->peaks(list);
        FillPeakGrid(list, p);
        Command([&] { Graph1->SelectedPeak(mProcessedSeries, position); });
        SelectGridRow(position);
        UpdatePeakCommands();
    });
}

void PatternEditor::RemovePeak() {
    if (!mPattern || mSelectedPeak < 1) return;
    Command([&] {
        const Variant current = mPattern->peaks();
        // Without an array there is no list to take a peak from.
        if (!IsArray(current)) return;
        std::vector<std::int32_t> peaks = PeakIndices(current);
        // When nothing was removed, the pattern, the grid and the graph are left alone.
        if (!RemovePeakAt(peaks, mSelectedPeak)) return;
        const Variant list = PeakListValue(peaks);
        mPattern->peaks(list);
        FillPeakGrid(list, mPattern->ProcessedProfile());
        Graph1->Draw();
        UpdatePeakCommands();
    });
}

// The height of the last right click becomes the threshold; the setter clamps it, so a click at
// 1.2 gives 1.
void PatternEditor::SetPeakThresholdFromClick() { SetPeakThreshold(mClickY); }

void PatternEditor::ResetView() {
    // The selected peak stays selected, so that Remove Peak still removes the peak shown.
    Command([&] { Graph1->ShowFullView(); });
}

// ---- Unit cell

void PatternEditor::cmdUpdate_Click() {
    EnsureLoaded();
    if (!mPattern) return;
    Command([&] {
        // The boxes are read first because ShowCellPage writes to them at the end; without this,
        // what the user typed would be lost.
        ReadCellBoxes();
        mCell.Update(*mPattern, cmbLambda->currentIndex());
        ShowCellPage();
    });
}

void PatternEditor::Command2_Click() {
    EnsureLoaded();
    frmAdvanced& manual = frmAdvancedInstance();
    manual.exec();
    // Any result other than 1 leaves the cell page as it was. The values are read from the shared
    // dialog after it has closed.
    if (manual.done != 1 || !mPattern) return;
    Command([&] {
        ReadCellBoxes();
        mCell.EnterManually(*mPattern, manual.Values());
        ShowCellPage();
    });
}

// ---- Clipboard of the name and formula boxes

QLineEdit* PatternEditor::ClipboardTarget(bool formulaFirst) const {
    // The active control is known by its text: the first box showing the same text is the target.
    const std::optional<QString> active = ActiveControlText(this);
    if (!active) return nullptr;
    // The order matters when both boxes show the same text: Copy, Cut and Paste then take the name
    // box and Undo the formula box, whichever has the focus.
    QLineEdit* const order[2] = {formulaFirst ? txtFormula : txtChemicalName, formulaFirst ? txtChemicalName : txtFormula};
    for (QLineEdit* box : order)
        if (*active == box->text()) return box;
    return nullptr;
}

void PatternEditor::itmCopy_Click() {
    QLineEdit* target = ClipboardTarget(false);
    const QString selected = target ? target->selectedText() : QString();
    // Having no target and having nothing selected end in the same message.
    if (selected.isEmpty()) {
        MsgBox("No selection to Copy.");
        return;
    }
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(selected);
}

void PatternEditor::itmCut_Click() {
    itmUndo->setEnabled(true);
    QLineEdit* target = ClipboardTarget(false);
    QString taken;
    if (target) {
        // The selection has to be read before insert, which deletes it. The undo text is the box's
        // whole content, not just the part cut out.
        taken = target->selectedText();
        mUndoText = Text(target);
        target->insert("");
    }
    if (taken.isEmpty()) {
        MsgBox("No selection to Cut.");
        return;
    }
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(taken);
}

void PatternEditor::itmPaste_Click() {
    itmUndo->setEnabled(true);
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty()) {
        MsgBox("Nothing to paste.");
        return;
    }
    QLineEdit* target = ClipboardTarget(false);
    if (!target) return;
    // One text is kept for undo, so each paste or cut with a target replaces the one before.
    mUndoText = Text(target);
    // Replaces the selected text, or inserts at the cursor when nothing is selected.
    target->insert(clip);
}

void PatternEditor::itmUndo_Click() {
    // Puts the whole earlier text back. The box is chosen anew from the active control, since the
    // undo text does not record where it came from.
    if (QLineEdit* target = ClipboardTarget(true)) target->setText(ToQString(mUndoText));
}

// ---- Exports and the background view

void PatternEditor::cmdSaveAs_Click() {
    EnsureLoaded();
    // The restriction is passed along rather than tested here, so ExportEditedPattern decides what
    // it means.
    if (mPattern) ExportEditedPattern(*mPattern, RestrictedUser());
}

void PatternEditor::mnuExportPeaks_Click() {
    EnsureLoaded();
    const std::optional<double> count = LabelNumber(lblPeakCount);
    // Written as a negated comparison so that a value that is not a number is turned away as well
    // as zero.
    if (!count || !(*count > 0) || !mPattern) return;
    Command([&] {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::Save;
        request.filter = "Tab Delimited Text File (*.txt)|*.txt|All Files (*.*)|*.*";
        request.filterIndex = 1;
        request.initialName = "Peak List for Pattern " + GetFileNamePart(mPattern->fileName());
        request.overwritePrompt = true;
        request.pathMustExist = true;
        const FileDialogResult chosen = CurrentPrompter().File(request);
        if (!chosen.accepted || chosen.files.empty() || chosen.files.front().empty()) return;
        std::vector<PeakGridRow> rows;
        // Starts at 1 to pass over the header. The rows come from the grid's texts, so the file
        // lists the peaks as the user sees them.
        for (int r = 1; r < GridRows(); ++r) rows.push_back({FromQString(GridText(r, 0)), FromQString(GridText(r, 1))});
        // A file that cannot be written is passed over without a word.
        WriteTextFile(chosen.files.front(), PeakListFileText(mPattern->ChemicalName(), mPattern->fileName(), rows,
                                                             RegionalDecimalSeparator()));
    });
}

void PatternEditor::ShowBackgroundCurve() {
    EnsureLoaded();
    if (!mPattern) return;
    // The view lives for the length of the modal call and gets its data before exec, which returns
    // when it is closed.
    frmBackgroundView view(this);
    view.setDataSources(*mPattern, mCtrlUp);
    view.exec();
}

}  // namespace trov::app
