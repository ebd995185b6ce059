// The pattern editor's display: the graph, the information labels, the extra data fields, the
// processing check boxes, the unit-cell page and the peak grid, all rebuilt from the pattern.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include <functional>

#include "app/core/helpers.h"
#include "app/core/numeric_value.h"
#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "app/core/variant_convert.h"
#include "app/database/core/peak_list.h"
#include "app/database/pattern_editor.h"
#include "graph/graph.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// Entries of the 16-colour palette the series use (0x00BBGGRR).
constexpr std::int32_t kGreen = 0x008000;      // entry 2
constexpr std::int32_t kLightBlue = 0xFF0000;  // entry 9
constexpr std::int32_t kRed = 0x000080;        // entry 4

// One statement of the display: a failing one leaves its control as it was.
void Step(const std::function<void()>& statement) {
    // A throw skips the rest of this statement but keeps what it had already changed, and the
    // caller goes on with its next Step. Whatever depends on an earlier Step must therefore cope
    // with that one having stopped halfway.
    try {
        statement();
    } catch (const std::exception&) {
    }
}

std::int32_t UpperBound(const Variant& v) { return IsArray(v) ? v.deref().array()->upperBound() : 0; }

// The step shown is range divided by n, so 800 points over 40 degrees read as 0.05°. n is the
// divisor and must not be 0.
QString PointsText(std::int32_t n, float range) {
    return ToQString(std::to_string(n) + " (" + RegionalFormat(range / static_cast<float>(n), "#0.00#") + "°)");
}

}  // namespace

// Rebuilds the display as a chain of Steps that fail one by one. Results pass between them through
// mXScale, mProcessedSeries and the variables declared outside the lambdas, so the order matters:
// the scale first, then the raw curve with its angles, the processed curve, the peaks that belong
// to it, and the drawing at the end.
void PatternEditor::UpdatePatternInformation() {
    EnsureLoaded();
    if (!mPattern) return;
    Pattern& p = *mPattern;
    const EditorOptions options = Options();

    Step([&] { mXScale = DisplayXScale(p); });
    Step([&] {
        const std::string path = p.exists("longfilename") ? ToText(p.item("longfilename")) : std::string();
        // Paths of 50 bytes or more are cut to "..." and their last 40, so 60 bytes show as 43,
        // while 49 stay whole. The tooltip holds the full path either way.
        lblFullPath->setText(ToQString(path.size() >= 50 ? "..." + path.substr(path.size() - 40) : path));
        lblFullPath->setToolTip(ToQString(path));
    });
    std::string name;
    Step([&] {
        name = p.ChemicalName();
        if (name == "(Unknown)" || name.empty()) name = ToText(p.item("fileName"));
    });
    Step([&] {
        // mCell works on its own copies of the page's texts: they are read in, worked on by the
        // two calls and written back by ShowCellPage. Without the first read, a box that the calls
        // leave alone would be overwritten with an older text.
        ReadCellBoxes();
        mCell.ShowCell(p);
        mCell.ShowCalculatedValues(p);
        ShowCellPage();
    });

    Step([&] {
        Graph1->EmptyData();
        Graph1->Title("");
    });
    float start = 0, end = 0;
    const bool invertit = options.flipVertical == 1;
    const bool flipit = options.flipHorizontal == 1;
    Step([&] {
        const std::int16_t r = Graph1->NewSeries();
        mBoldGrid = options.boldGrid;
        start = p.StartAngle();
        end = p.EndAngle();
        const float range = end - start;
        const Settings& s = Prefs();
        // The "Spiked Profile" item stands in for the raw curve only when ZTdataType is not 0,
        // ZTremoveRamanSpikes is set and the item exists; otherwise the pattern's own profile is
        // drawn.
        const Variant raw = s.ZTdataType != 0 && s.ZTremoveRamanSpikes && p.exists("Spiked Profile")
                                ? p.item("Spiked Profile")
                                : p.profile();
        const std::int32_t n = UpperBound(raw);
        lblNumPointsRaw->setText(n < 1 ? QString("(Not present)") : PointsText(n, range));
        Graph1->FastDraw(options.fastDraw);
        Graph1->SeriesName(r, p.fileName());
        Graph1->SeriesColor(r, kGreen);
        Graph1->SetData(r, raw, start, end, invertit, mXScale, flipit, mBoldGrid);
    });
    bool complete = false;
    Step([&] {
        ReadCellBoxes();
        complete = mCell.ShowContents(p, Text(txtFormula));
        ShowCellPage();
    });

    Variant processed;
    Variant peakList;
    Step([&] {
        // 0 means that the graph has no processed series; FillPeakGrid and GridCurrentCellChanged
        // test for it. Resetting it first keeps the number of a series from the previous graph out
        // of use if a call below throws.
        mProcessedSeries = 0;
        processed = p.ProcessedProfile();
        // Without a processed profile the unprocessed one is drawn again as "Processed", so that
        // the peaks still have a series to belong to. When there is no profile at all, peakList
        // stays empty and the grid shows "(None)".
        if (!IsArray(processed)) processed = p.profile();
        if (IsArray(processed)) {
            mProcessedSeries = Graph1->NewSeries();
            Graph1->SeriesName(mProcessedSeries, "Processed");
            Graph1->SeriesColor(mProcessedSeries, kLightBlue);
            Graph1->SetData(mProcessedSeries, processed, start, end, invertit, mXScale, flipit, mBoldGrid);
            peakList = p.peaks();
            lblNumPointsSmoothed->setText(PointsText(UpperBound(processed), end - start));
        } else {
            lblNumPointsSmoothed->setText("(Not present)");
        }
    });
    Step([&] {
        const Variant background = p.item("Background Profile");
        if (!IsArray(background)) return;
        const std::int16_t b = Graph1->NewSeries();
        Graph1->SeriesName(b, "Background");
        Graph1->SeriesColor(b, kRed);
        Graph1->SetData(b, background, start, end, invertit, mXScale, flipit, mBoldGrid);
    });
    Step([&] {
        FillPeakGrid(peakList, processed);
        UpdatePeakCommands();
    });
    Step([&] {
        lblNoise->setText(p.exists("Noise Level") ? ToQString(RegionalFormat(ToSingle(p.item("Noise Level")), "#0.00000"))
                                                  : QString("(Not present)"));
    });
    Step([&] {
        const std::pair<int, QCheckBox*> states[] = {{mCurrentStates.background, cbxBgSub},
                                                    {mCurrentStates.peaks, cbxFindPeaks},
                                                    {mCurrentStates.smooth, cbxSmooth}};
        // The states array copied its numbers before this call, so the boxes show what
        // mCurrentStates held at that moment. Only the value 1 ticks a box.
        WriteStates(p, mCurrentStates);
        for (const auto& [state, box] : states) box->setChecked(state == 1);
        // setChecked emits no clicked signal, so the slider is enabled or disabled by a direct
        // call.
        cbxSmooth_Click();
    });
    Step([&] {
        float f = 0;
        bool fromItem = false;
        // A numeric override in the pattern wins over the option text, which is rounded to a whole
        // number. fromItem records that an override was found because f alone cannot tell: 0 is a
        // possible override.
        if (p.exists("SmoothFactorOverride")) {
            if (const auto v = NumericValue(p.item("SmoothFactorOverride"))) {
                f = NarrowToSingle(*v);
                fromItem = true;
            }
        }
        if (!fromItem) {
            const auto whole = RoundedInteger<int>(TextToSingle(options.smoothFactorText));
            if (!whole) throw ConversionError("Overflow");
            f = static_cast<float>(*whole);
        }
        // The slider takes whole positions only, so an override of 2.3 puts it at 2 while the
        // label keeps the fraction. A factor that fits no int leaves the slider where it was, but
        // the label still follows.
        if (const auto position = RoundedInteger<int>(f)) sliderSmooth->setValue(*position);
        lblSmoothValue->setText(ToQString(RegionalGeneralText(f)));
    });
    Step([&] {
        // These angles are divided by the label's factor, not multiplied by mXScale as in txtMin
        // and txtmax: with a factor of 2, a range of 10 to 80 reads "5  - 40. ".
        const float s2 = LabelScaleFactor(p);
        lblAngleRange->setText(
            ToQString(RegionalGeneralText(start / s2) + "  - " + RegionalGeneralText(end / s2) + ". "));
    });
    Step([&] {
        cmbTextInfo->clear();
        for (std::int32_t i = 1;; ++i) {
            const std::string child = p.GetIndItem("CIF Items:", i);
            if (child.empty()) break;
            std::string value;
            // Caught here and not by Step, which would give up the entries still to come; the
            // child is then listed with an empty value.
            try {
                value = ToText(p.item("CIF Items:" + child));
            } catch (const ConversionError&) {
                // a list shows no value of its own
            }
            cmbTextInfo->addItem(ToQString(ItemNameToLabel(child) + " : " + value));
        }
        const bool any = cmbTextInfo->count() > 0;
        if (any) cmbTextInfo->setCurrentIndex(0);
        cmbTextInfo->setVisible(any);
        cmdShowDetails->setVisible(any);
        lblCif->setVisible(any);
        if (any) cmbTextInfo_Click();
    });
    Step([&] { txtChemicalName->setText(ToQString(name)); });
    Step([&] {
        if (options.useDspacings) {
            txtMin->setText(ToQString(RegionalGeneralText(p.Start_d())));
            txtmax->setText(ToQString(RegionalGeneralText(p.End_d())));
        } else {
            txtMin->setText(ToQString(RegionalGeneralText(start * mXScale)));
            txtmax->setText(ToQString(RegionalGeneralText(end * mXScale)));
        }
    });
    // Viewing writes no cell values: the calculation runs by itself only when the pattern holds
    // every value it reads back from the page.
    Step([&] {
        // complete stays false if ShowContents threw, so a failed page does not start the
        // calculation.
        if (complete && CellInformation::HasCompleteCell(p)) cmdUpdate_Click();
    });
    Step([&] { Graph1->Draw(); });
}

void PatternEditor::FillPeakGrid(const Variant& peaks, const Variant& profile) {
    const bool isList = IsArray(peaks);
    std::vector<PeakGridRow> rows;
    Step([&] {
        if (isList) {
            if (mProcessedSeries > 0) Graph1->SeriesPeaks(mProcessedSeries, mPattern ? mPattern->peaks() : peaks);
            lblPeakCount->setText(QString::number(UpperBound(peaks)));
            if (mPattern) rows = PeakGridRows(*mPattern, peaks, profile);
        } else {
            lblPeakCount->setText("0");
            if (mProcessedSeries > 0) Graph1->SeriesPeaks(mProcessedSeries, Variant::Null());
        }
    });
    sldPeakThreshold->setEnabled(isList);

    // The grid is emptied and refilled below, and its signals would report rows that are only half
    // there. They stay blocked until the method returns, which is why GridCurrentCellChanged is
    // called by hand at the end.
    const QSignalBlocker quiet(grdPeaks);
    grdPeaks->clearContents();
    grdPeaks->setRowCount(0);
    grdPeaks->setColumnCount(2);
    grdPeaks->setHorizontalHeaderLabels({Options().useDspacings ? "d-value" : "Position", "Intensity"});
    auto cell = [](const std::string& text) {
        auto* item = new QTableWidgetItem(ToQString(text));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return item;
    };
    for (const PeakGridRow& row : rows) {
        const int r = grdPeaks->rowCount();
        grdPeaks->insertRow(r);
        grdPeaks->setItem(r, 0, cell(row.position));
        grdPeaks->setItem(r, 1, cell(row.intensity));
    }
    // With nothing to list, one placeholder row is added, so that the selection below has a row 0
    // to land on. It is no peak, and lblPeakCount does not count it.
    if (rows.empty()) {
        grdPeaks->insertRow(0);
        grdPeaks->setItem(0, 0, cell("(None)"));
        grdPeaks->setItem(0, 1, cell(""));
    }
    grdPeaks->setCurrentCell(0, 0);
    grdPeaks->selectRow(0);
    GridCurrentCellChanged();
}

void PatternEditor::GridCurrentCellChanged() {
    // Qt counts rows from 0 and reports -1 for no current cell. Peaks are numbered from 1 here, so
    // -1 becomes 0 and is ignored.
    const int rowSel = grdPeaks->currentRow() + 1;
    if (mProcessedSeries > 0 && rowSel > 0) {
        Step([&] { Graph1->SelectedPeak(mProcessedSeries, rowSel); });
        mSelectedPeak = rowSel;
    }
    UpdatePeakCommands();
}

void PatternEditor::UpdatePeakCommands() {
    const bool any = mPattern && IsArray(mPattern->peaks());
    cmdRemovePeak->setEnabled(any);
    itmRemPeak->setEnabled(any);
}

// Row 0 is the header in this numbering, so a grid showing only "(None)" has 2 rows, and
// GridText(1, 0) reads table row 0.
int PatternEditor::GridRows() const { return grdPeaks->rowCount() + 1; }

QString PatternEditor::GridText(int row, int column) const {
    if (row == 0) {
        const QTableWidgetItem* header = grdPeaks->horizontalHeaderItem(column);
        return header ? header->text() : QString();
    }
    const QTableWidgetItem* item = grdPeaks->item(row - 1, column);
    return item ? item->text() : QString();
}

void PatternEditor::SelectGridRow(int row) {
    if (row < 1 || row > grdPeaks->rowCount()) return;
    // Setting the cell that is already current makes Qt emit no change signal, so the handler is
    // called directly. For another row, setCurrentCell itself reports the move.
    if (grdPeaks->currentRow() == row - 1) {
        grdPeaks->selectRow(row - 1);
        GridCurrentCellChanged();
        return;
    }
    grdPeaks->setCurrentCell(row - 1, 0);
    grdPeaks->selectRow(row - 1);
}

void PatternEditor::txtChemicalName_Change() {
    if (!mPattern) return;
    try {
        const std::string text = Text(txtChemicalName);
        // An equal text is not written back, so showing the pattern's own name leaves the pattern
        // untouched. If either call throws, the title is still set.
        if (mPattern->ChemicalName() != text) mPattern->ChemicalName(text);
    } catch (const std::exception&) {
    }
    setWindowTitle(ToQString("Pattern Editor: " + mPatternSource));
}

void PatternEditor::cbxSmooth_Click() { sliderSmooth->setEnabled(cbxSmooth->isChecked()); }

void PatternEditor::ReadCellBoxes() {
    mCell.txta = Text(txta);
    mCell.txtb = Text(txtb);
    mCell.txtc = Text(txtc);
    mCell.txtAlpha = Text(txtAlpha);
    mCell.txtBeta = Text(txtBeta);
    mCell.txtGamma = Text(txtGamma);
    mCell.txtZ = Text(txtZ);
    mCell.txtContents = Text(txtContents);
}

// Counterpart of ReadCellBoxes: the eight boxes go both ways, the five labels only from mCell to
// the page.
void PatternEditor::ShowCellPage() {
    const std::pair<QLineEdit*, const std::string*> boxes[] = {
        {txta, &mCell.txta},         {txtb, &mCell.txtb},         {txtc, &mCell.txtc},
        {txtAlpha, &mCell.txtAlpha}, {txtBeta, &mCell.txtBeta},   {txtGamma, &mCell.txtGamma},
        {txtZ, &mCell.txtZ},         {txtContents, &mCell.txtContents}};
    for (const auto& [box, text] : boxes) box->setText(ToQString(*text));
    const std::pair<QLabel*, const std::string*> labels[] = {{lblCellVol, &mCell.lblCellVol},
                                                             {lblMass, &mCell.lblMass},
                                                             {lblAbs, &mCell.lblAbs},
                                                             {lblDens, &mCell.lblDens},
                                                             {lblMassAbs, &mCell.lblMassAbs}};
    for (const auto& [label, text] : labels) label->setText(ToQString(*text));
}

}  // namespace trov::app
