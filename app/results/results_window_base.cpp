/*
 * Builds a results window's menus and sample panel, and ties picks in the result views to that
 * panel and to the pattern graph. A view's notification enters at FilterViewEvent and goes through
 * FramePick to the pick handlers, which can come back through Deal_Selections; that records the
 * selection and shows one pattern with its details or several as an overlay. A view slot of 0
 * means that no view stands there. The overlay counters begin afresh whenever CreatePatternGraph
 * makes a new graph. The panel has to be built before picks arrive, because the handlers write to
 * its widgets.
 */
#include "app/results/results_window_base.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "app/core/patterns_at_one_x.h"
#include "app/core/edition.h"
#include "app/core/helpers.h"
#include "app/core/sample_info.h"
#include "app/core/settings.h"
#include "app/core_gui/child_window_fit.h"
#include "app/results/core/pattern_panel.h"
#include "app/results/core/results_files.h"
#include "app/results/core/view_loaders.h"
#include "app/results/handler_step.h"
#include "app/results/result_view_calls_library.h"
#include "app/runs/shared_pattern_view.h"
#include "platform/prompter.h"
#include "views/zentrovogl.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// Hands the widget back, so that a control is created, named and stored in one expression. The
// names matter: the panel's labels are later found by them.
template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

QFrame* Frame(QWidget* parent, const char* name) { return Named(new QFrame(parent), name); }

QLabel* Label(QWidget* parent, const char* name, const char* text) {
    auto* l = Named(new QLabel(QString::fromUtf8(text), parent), name);
    l->setWordWrap(true);
    return l;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
    return Named(new QPushButton(QString::fromUtf8(text), parent), name);
}

}  // namespace

// The library is the default target of the view calls made through viewCalls.
ResultsWindowBase::ResultsWindowBase(QWidget* parent) : QWidget(parent) { viewCalls = &LibraryViewCalls(); }

ResultsWindowBase::~ResultsWindowBase() = default;

// ---------------------------------------------------------------- menus

std::map<std::string, QMenu*> ResultsWindowBase::BuildMenuTable(const ResultsMenuItem* items, std::size_t count) {
    std::map<std::string, QMenu*> menus;
    // An item is a parent when some entry names it as its submenu, wherever in the table that
    // entry stands.
    auto isParent = [&](const char* name) {
        for (std::size_t k = 0; k < count; ++k)
            if (items[k].submenu && std::string(items[k].submenu) == name) return true;
        return false;
    };
    for (std::size_t k = 0; k < count; ++k) {
        const ResultsMenuItem& item = items[k];
        const std::string menuName = item.menu;
        // A menu met for the first time gets a null entry here. The reference stays good while
        // submenus are added below, since a std::map does not move its elements.
        QMenu*& menu = menus[menuName];
        if (!menu) {
            // A leading & marks a menu of the menu bar, so "&Display" is made there and registered
            // as mnuDisplay. Any other name makes a free-standing pop-up menu.
            if (menuName[0] == '&') {
                menu = menuBar->addMenu(QString::fromUtf8(item.menu));
                QString name = QString::fromUtf8(item.menu).remove('&');
                menu->setObjectName("mnu" + name);
                menu->menuAction()->setObjectName("mnu" + name);
                actions_["mnu" + name.toStdString()] = menu->menuAction();
            } else {
                menu = Named(new QMenu(this), item.menu);
            }
        }
        QMenu* target = menu;
        // The parent's entry must come earlier in the table than the entries inside it; otherwise
        // at() throws std::out_of_range.
        if (item.submenu) target = menus.at(item.submenu);
        // An entry without a name is a separator that cannot be looked up. A named entry with the
        // caption "-" is a separator too, but it is registered, so a window can find it through
        // Menu.
        if (!*item.name) {
            target->addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (isParent(item.name)) {
            QMenu* sub = target->addMenu(QString::fromUtf8(item.caption));
            sub->setObjectName(item.name);
            menus[item.name] = sub;
            action = sub->menuAction();
        } else if (std::string(item.caption) == "-") {
            action = target->addSeparator();
        } else {
            action = target->addAction(QString::fromUtf8(item.caption));
        }
        action->setObjectName(item.name);
        action->setEnabled(item.enabled);
        // Must come before setChecked, which has no effect on an action that is not checkable. The
        // items of the Display menu can be checked even when they start unchecked.
        if (item.checked || std::string(item.menu) == "&Display") action->setCheckable(true);
        action->setChecked(item.checked);
        if (*item.shortcut) {
            action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
            // The shortcut works while the focus is in this window or one of its children, and for
            // that the action has to be added to the window itself as well as to its menu.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(action);
        }
        actions_[item.name] = action;
    }
    return menus;
}

// Answers null for an unknown name; CreatePatternGraph and AddPatternToGraph treat that like an
// unchecked item.
QAction* ResultsWindowBase::Menu(const std::string& name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- layout

int ResultsWindowBase::Px(int twips) const {
    // Divides by the twips per pixel, taken as 15 until mWinToVB is set, and cuts the fraction
    // off: at 15 and a scale of 1, 4200 twips are 280 pixels.
    return static_cast<int>(twips / ((mWinToVB > 0 ? mWinToVB : 15) * layoutScale));
}

void ResultsWindowBase::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show fits the window, so hiding and showing it again keeps the place and size
    // it has by then.
    if (fitted_) return;
    fitted_ = true;
    FitIntoDocumentArea(*this);
}

// ---------------------------------------------------------------- the sample panel

void ResultsWindowBase::BuildPatternPanel(QWidget* parent) {
    frmPatInfo = Named(new QGroupBox("Selected Sample:", parent), "frmPatInfo");
    auto* info = Named(new QWidget(frmPatInfo), "frmPatInfoLabels");
    auto* grid = new QGridLayout(info);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    int row = 0;
    // Adds one grid row of a caption and an empty value and answers the value label. The caption's
    // name is derived from the value's, lblRawPoints giving lblRawPointsCaption, and
    // UpdatePatternInformation relies on that to enable both together.
    auto pair = [&](const char* name, const char* caption) {
        grid->addWidget(Label(info, (std::string(name) + "Caption").c_str(), caption), row, 0);
        auto* value = Label(info, name, "");
        grid->addWidget(value, row, 1);
        ++row;
        return value;
    };
    lblFullPath = pair("lblFullPath", "Data file:");
    pair("lblAngleRange", "Angle Range:");
    pair("lblRawPoints", "Data Points -  Raw:");
    pair("lblProcessedPoints", "Processed:");
    pair("lblMostSimilar", "Most similar to:");
    pair("lblCounts", "Sample Counts:");
    auto* counts = new QHBoxLayout;
    counts->addWidget(Label(info, "lblMaxCaption", "Max"));
    counts->addWidget(Label(info, "lblMax", ""));
    counts->addWidget(Label(info, "lblMeanCaption", "Mean"));
    counts->addWidget(Label(info, "lblMean", ""));
    counts->addWidget(Label(info, "lblNonCryst", "NON-CRYST"));
    grid->addLayout(counts, row++, 0, 1, 2);
    textPatComments = Named(new QTextEdit(info), "textPatComments");
    textPatComments->setMaximumHeight(48);
    textPatComments->setMinimumHeight(22);
    grid->addWidget(textPatComments, row++, 0, 1, 2);
    // One row of buttons: the hidden ones take no room, and the labels keep their height.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    cmdEditPat = Button(info, "cmdEditPat", "Edit Pattern...");
    cmdFrame = Button(info, "cmdFrame", "View Frame...");
    cmdViewImage = Button(info, "cmdViewImage", "View Sample...");
    Command1 = Button(info, "Command1", "Command1");
    for (QPushButton* b : {cmdEditPat, cmdViewImage, cmdFrame, Command1}) {
        // The Ignored policy lets the row share out its width without regard to how long the
        // captions are.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    // These numbers are twips, not pixels, so they need a conversion like that of Px before they
    // can serve as a geometry.
    info->setProperty("twipRect", QRect(120, 240, 4200, 0));
    lblNumericFileInformation = Label(frmPatInfo, "lblNumericFileInformation",
                                      "As this dataset was from a single numeric file, individual sample information "
                                      "is not available.");
    lblNumericFileInformation->hide();
    imageview = Label(frmPatInfo, "imageview", "");
    imageview->hide();
    frmNewGraph = Frame(frmPatInfo, "frmNewGraph");
    frmNewGraph->setFrameShape(QFrame::StyledPanel);
}

void ResultsWindowBase::SetGridWidths(const std::vector<int>& widths) {
    // Three widths are the least that give a name column, a pattern column and the hidden last
    // one; a shorter list leaves the grid as it is.
    if (widths.size() < 3) return;
    layout.gridColumnCount = static_cast<int>(widths.size());
    layout.gridColumnWidths = widths;
    ApplyGridWidths();
    // The name column is the view's row header and has no view index, so the last of six widths
    // belongs to view column 4.
    grdResults->setColumnHidden(layout.gridColumnCount - 2, true);
}

void ResultsWindowBase::ApplyGridWidths() {
    // The layout counts the name column as column 0; the view draws it as its row header.
    const std::vector<int>& w = layout.gridColumnWidths;
    // Keeps the loop inside the list should the stored count and the list differ in length.
    const int count = std::min(layout.gridColumnCount, static_cast<int>(w.size()));
    if (count < 2 || !grdResults->model()) return;
    grdResults->verticalHeader()->setFixedWidth(Px(w[0]));
    // The pattern columns share one width through the default size: no call per column.
    QHeaderView* columns = grdResults->horizontalHeader();
    columns->setDefaultSectionSize(Px(w[1]));
    const int modelColumns = grdResults->model()->columnCount();
    // Entry c sizes view column c - 1, and only a width unlike w[1] costs a call: of 1500, 900,
    // 900, 1200 twips only view column 2 is resized. Entries beyond the model's columns are passed
    // over.
    for (int c = 2; c < count && c - 1 < modelColumns; ++c)
        if (w[static_cast<std::size_t>(c)] != w[1]) columns->resizeSection(c - 1, Px(w[static_cast<std::size_t>(c)]));
}

namespace {

// The window's state as the pick handlers see it.
class WindowPickHost : public PickHost {
public:
    explicit WindowPickHost(ResultsWindowBase& w) : w_(w) {}
    // Flags, curve count, cutoff and the modified mark are handed out by reference, so what a pick
    // handler changes is the window's own state.
    std::vector<std::int16_t>& selectionFlags() override { return w_.mPatternSelected; }
    // Answers 0 while another window owns the shared pattern view, so that a pick here does not
    // act on the curves of that window.
    std::int32_t patternWindow() const override { return w_.DrawsInPatternWindow() ? w_.mPatternWindow : 0; }
    std::int32_t& numProfilesOnGraph() override { return w_.mNumProfilesOnGraph; }
    float& userTreeCutoff() override { return w_.mUserTreeCutoff; }
    bool& userModifiedTree() override { return w_.mUserModifiedTree; }
    void removePattern(std::int32_t entry) override { RemovePattern(w_.mPatternWindow, entry, 0); }
    void dealSelections(std::int16_t item, std::int16_t viewCode) override { w_.Deal_Selections(item, viewCode); }
    void showChannelPatterns(std::int16_t cluster, std::int16_t channel, const fs::path& file) override {
        w_.showChannelPatterns(cluster, channel, file);
    }

private:
    // The host is made on the stack for a single FramePick, so the window outlives it.
    ResultsWindowBase& w_;
};

}  // namespace

// Finds the slot that belongs to the frame and lets HandleFramePick act on the unpacked value
// through a host made for this call.
void ResultsWindowBase::FramePick(PickFrame frame, std::uint32_t packed, int button) {
    std::int32_t slot = 0;
    switch (frame) {
    case PickFrame::Pies: slot = mPieWindow; break;
    case PickFrame::Dendro: slot = mTreeWindow; break;
    case PickFrame::MMDS: slot = m3DPlotWindow; break;
    case PickFrame::PCA: slot = m2DPlotWindow; break;
    case PickFrame::SixD: slot = m6DPlotWindow; break;
    case PickFrame::Advanced: slot = mAdvancedWindow; break;
    }
    WindowPickHost host(*this);
    try {
        HandleFramePick(frame, slot, button, UnpackPick(packed), cmbAdvanced->currentIndex(), fs::path(fileloc_trov),
                        host);
    } catch (const std::exception&) {
        // A tree pick that throws puts the cutoff back to 0, so no half-handled value stays in
        // force. For the other frames the exception ends here without further change.
        if (frame == PickFrame::Dendro) mUserTreeCutoff = 0;
    }
}

// Copies a view's selection into mPatternSelected and then shows it: a single pattern in the panel
// and graph, several as an overlay. Code 5 means the advanced view and 6 the 6-D plot; an unlisted
// code or an empty slot ends the call at once.
void ResultsWindowBase::Deal_Selections(std::int16_t item, std::int16_t viewCode) {
    std::int32_t view = 0;
    switch (viewCode) {
    case 1: view = mPieWindow; break;
    case 2: view = mTreeWindow; break;
    case 3: view = m3DPlotWindow; break;
    case 4: view = m2DPlotWindow; break;
    case 5: view = mAdvancedWindow; break;
    case 6: view = m6DPlotWindow; break;
    default: break;
    }
    if (view == 0) return;
    Record("Deal_Selections(" + std::to_string(item) + ", " + std::to_string(viewCode) + ")");
    try {
        const std::size_t n = static_cast<std::size_t>(mNumPatterns > 0 ? mNumPatterns : 0);
        const std::vector<std::int32_t> items = viewCalls->Selections(view, n);
        // Pattern numbers start at 1, so index 0 stays unused: selections 0, 1, 0, 1 set flags[2]
        // and flags[4], count two patterns and leave last at 4.
        std::vector<std::int32_t> flags(n + 1, 0);
        mPatternSelected.resize(n + 1, 0);
        // With this option on, picking a whole group in the pies leaves mPatternSelected as it
        // was. The fresh flags still decide what is displayed.
        const bool keepFlags = pieGroupPickKeepsFlags && viewCode == 1 && item == 0;
        int count = 0;
        std::int32_t last = 0;
        for (std::size_t i = 1; i <= n; ++i) {
            flags[i] = i - 1 < items.size() ? items[i - 1] : 0;
            if (flags[i] > 0) {
                if (!keepFlags) mPatternSelected[i] = 1;
                ++count;
                last = static_cast<std::int32_t>(i);
            } else if (!keepFlags) {
                mPatternSelected[i] = 0;
            }
        }
        std::int32_t picked = item;
        // The pattern that is actually selected takes the place of item, which can be 0 for a
        // group pick.
        if (count == 1) picked = last;
        // A matrix has no patterns to draw, so it stops here, after its selection flags have been
        // brought up to date.
        if (DataSource == "MATRIX" || mZTMode == "MATRIX") return;
        if (count == 0) return;
        if (count == 1) {
            Step([&] { UpdatePatternInformation(picked, 0); });
            Step([&] { FillGraph(picked, 0, 0); });
            return;
        }
        // Widens the graph to the panel's width less 120 twips on either side. The view inside is
        // told of the new size by Resize; the frame's geometry alone does not do that.
        frmNewGraph->setGeometry(Px(120), frmNewGraph->y(), std::max(0, frmPatInfo->width() - Px(240)), frmNewGraph->height());
        if (mPatternWindow != 0) Step([this] { viewCalls->Resize(mPatternWindow); });
        showMultipleGraphs(flags);
    } catch (const std::exception&) {
        MsgBox("Sorry, an error occurred when handling user selection from graphics display.");
    }
}

void ResultsWindowBase::showChannelPatterns(std::int16_t cluster, std::int16_t channel, const fs::path& file) {
    if (mAdvancedWindow == 0) return;
    std::vector<std::int32_t> items(static_cast<std::size_t>(MaxPatterns()), 0);
    GetSilhouetteChannel(mAdvancedWindow, items.data(), cluster, channel, static_cast<std::int32_t>(items.size()));
    // This flag and mPickedPatterns are what cycleSelection hands on later. The flag is set even
    // when the file yields no sequence numbers, and then no message appears.
    mChannelPicked = true;
    if (!ChannelSequenceNumbers(items, file, mPickedPatterns) || mPickedPatterns.empty()) return;
    MsgBox(ChannelMessage(mPickedPatterns));
}

void ResultsWindowBase::cycleSelection() {
    const std::int32_t view = CycleView(m2DPlotWindow, m3DPlotWindow, mTreeWindow, mPieWindow);
    // The cursor is a member, so each press of F4 carries on from where the last one stopped. The
    // lambda only reports whether the chosen view could find the pattern.
    const CycleResult result = CycleSelection(mChannelPicked, mPickedPatterns, mCycleCursor, view,
                                              [view](std::int16_t seq) { return FindItemBySeq(view, seq, 0, 0) != 0; });
    if (result == CycleResult::NotFound) MsgBox("Pattern not found");
}


// ---------------------------------------------------------------- the pattern view

void ResultsWindowBase::CreatePatternGraph() {
    Step([this] { frmNewGraph->setVisible(true); });
    const QAction* offsetY = Menu("mnuOffsetY");
    const float step = offsetY && offsetY->isChecked() ? 0.5f : 0.0f;
    // These belong to one graph and are built up by AddPatternToGraph. Without the reset the first
    // curve of a new graph would be placed as a later one and would take over the factor of an
    // earlier curve.
    mOverlayColourCount = 0;
    mOverlayFactor = 0;
    mNumProfilesOnGraph = 0;
    mOverlayXShift = 0;
    // One shared view at a time: making it destroys the previous owner's.
    const std::int32_t previous = sharesPatternView ? patternViewHandle().handle : mPatternWindow;
    if (previous > 0) Step([this, previous] { viewCalls->Destroy(previous); });
    // Keeps the destroyed view's handle out of the slot should a step below fail.
    mPatternWindow = 0;
    // Goes to the library ahead of the window's creation, as the initial parameters are to apply
    // to it. Both widths are turned from pixels into twips first.
    viewCalls->SetInitialParam1(PatternViewAspect(frmNewGraph->width() * mWinToVB, width() * mWinToVB));
    mPatternWindow = viewCalls->CreatePatternWindow(frmNewGraph, step, Prefs().IRs != 0, Prefs().Horiz != 0,
                                                    mHideToolbars != 0);
    // Registers this window as the owner, which DrawsInPatternWindow checks before a curve is
    // added.
    if (sharesPatternView) SetPatternView(mPatternWindow, this);
}

namespace {

// Answers nothing for an empty item or one that does not convert, so that callers can tell a
// missing value from a stored 0.
std::optional<double> NumberItem(const Pattern& p, const char* name) {
    const Variant item = p.item(name);
    const Variant& v = item.deref();
    if (v.isEmpty() || v.isNull()) return std::nullopt;
    try {
        return v.toDouble();
    } catch (...) {
        return std::nullopt;
    }
}

// A string comes back unchanged. A number is written in the stream's default form with six
// significant digits, so 1234567 reads 1.23457e+06. A missing item, or one that does not convert,
// gives an empty text.
std::string TextItem(const Pattern& p, const char* name) {
    const Variant item = p.item(name);
    const Variant& v = item.deref();
    if (v.isEmpty() || v.isNull()) return {};
    if (v.kind() == VT_BSTR) return v.bstr().str();
    try {
        std::ostringstream text;
        text << v.toDouble();
        return text.str();
    } catch (...) {
        return {};
    }
}

// Answers the number of elements, not the last index, and 0 for anything that is not an array.
std::int32_t UpperBound(const Variant& profile) {
    const Variant& v = profile.deref();
    if (!v.isArray() || !v.array()) return 0;
    return v.array()->count();
}

PanelCounts CountsOfPattern(const Pattern& p) {
    return CountsOf(NumberItem(p, "Sample Counts Maximum"), NumberItem(p, "Sample Counts Mean"),
                    NumberItem(p, "maxIntensity"), NumberItem(p, "avgIntensity"));
}

}  // namespace

void ResultsWindowBase::AddPatternToGraph(const Pattern& pattern, std::int32_t index) {
    // A curve is turned away when there is no view, when another window has taken over the shared
    // one, or when the overlay is full. None of the counters move in these cases.
    if (mPatternWindow == 0 || !DrawsInPatternWindow() || !OverlayTakesAnother(mNumProfilesOnGraph)) return;
    ++mNumProfilesOnGraph;
    const QAction* processed = Menu("mnuShowProcessed");
    const Variant processedProfile = pattern.ProcessedProfile();
    const bool haveProcessed = processedProfile.deref().isArray();
    // The processed curve needs both its menu item checked and a processed profile in the pattern;
    // otherwise the stored profile is drawn.
    const Variant chosen = haveProcessed && processed && processed->isChecked() ? processedProfile : pattern.profile();
    const Variant& v = chosen.deref();
    std::vector<float> points;
    if (v.isArray() && v.array()) {
        const SafeArray& a = *v.array();
        // Singles are copied and doubles narrowed to float. Any other element type leaves the list
        // empty, so nothing is drawn.
        if (a.elementType() == VT_R4) points.assign(a.data<float>(), a.data<float>() + a.count());
        else if (a.elementType() == VT_R8)
            for (std::int32_t i = 0; i < a.count(); ++i) points.push_back(static_cast<float>(a.data<double>()[i]));
    }
    // An unnormalised curve is scaled by its own pattern's maximum counts, not by the panel's,
    // which in an overlay shows another pattern.
    const QAction* normalised = Menu("mnuShowNormalised");
    if (!(normalised && normalised->isChecked())) {
        // A stored 0.5 with a maximum of 1200 is drawn at 600. Without a maximum the curve stays
        // as stored.
        if (const std::optional<double> top = CountsOfPattern(pattern).max)
            for (float& y : points) y = static_cast<float>(y * *top);
    }
    ++mOverlayColourCount;
    std::string label = GetFileNamePart(pattern.fileName());
    if (label.empty()) label = std::to_string(index);
    const float s = PanelScale(NumberItem(pattern, "Scale Factor"));
    const QAction* offsetX = Menu("mnuOffsetX");
    // Curves shifted apart in stored x stand at the first curve's stored x, whatever factor each
    // was stored with.
    const double own = StoredFactor(pattern);
    // The value is 0 after CreatePatternGraph, so the first curve sets it and the later ones are
    // measured against it.
    if (mOverlayFactor <= 0) mOverlayFactor = own;
    const bool shifted = offsetX && offsetX->isChecked();
    const bool atStoredX = shifted && !ScalesShiftedCurves();
    const auto start = static_cast<float>(atStoredX ? XAtStoredFactor(pattern.StartAngle(), own, mOverlayFactor)
                                                    : pattern.StartAngle());
    const auto end = static_cast<float>(atStoredX ? XAtStoredFactor(pattern.EndAngle(), own, mOverlayFactor)
                                                  : pattern.EndAngle());
    // The colour count was raised above, so the first curve is placed as number 1, not 0.
    const CurvePlacement curve = PlaceCurve(mOverlayColourCount, start, end, s, shifted, ScalesShiftedCurves());
    if (offsetX && offsetX->isChecked()) mOverlayXShift += 1.5f;
    // Checked only now, after the counters have moved: a pattern without points still uses up a
    // place and a colour number in the overlay.
    if (points.empty()) return;
    viewCalls->AddPattern(mPatternWindow, index, curve.colour, points, curve.xStart, curve.xEnd, label, mShowGraphKey);
}

void ResultsWindowBase::FindSampleImage(const Pattern& pattern) {
    const std::string name = GetFileNamePart(pattern.fileName());
    std::string label;
    Step([&] {
        const std::int32_t k = SampleDatabase().ItemIndex(name);
        // ItemIndex counts from 1 and the labels from 0. A name the database does not know leaves
        // the label empty, and the candidates then rest on the name.
        if (k >= 1 && static_cast<std::size_t>(k) <= mPatternLabels.size()) label = mPatternLabels[static_cast<std::size_t>(k) - 1];
    });
    const std::vector<std::string> candidates =
        SampleImageCandidates(name, label, fileloc_data, Prefs().MTimagesInputLocation);
    if (candidates.empty()) {
        imageview->hide();
        return;
    }
    bool found = false;
    // With an error code the file test answers false for a path it cannot read, instead of
    // throwing, and the search goes on to the next candidate.
    std::error_code ec;
    for (const std::string& c : candidates) {
        // Stored before the test, so that when the loop breaks it holds the path of the file
        // found.
        mSampleImagePath = c;
        if (fs::is_regular_file(c, ec)) {
            found = true;
            break;
        }
    }
    if (!found) {
        imageview->hide();
        return;
    }
    imageview->show();
    // The graph gives up the picture's width and 300 twips of gap. This takes from the present
    // width, so FillGraph has to set the full width afresh before each call, or the graph would
    // shrink from pattern to pattern.
    frmNewGraph->resize(std::max(0, frmNewGraph->width() - imageview->width() - Px(300)), frmNewGraph->height());
    Step([this] { cmdViewImage_Click(); });
}

// Starts a new graph with pattern n as its first curve. A nonzero b asks for the wide layout that
// covers the labels, and a nonzero a leaves out the sample picture: a single pick passes 0, 0 and
// an overlay 1, 1.
void ResultsWindowBase::FillGraph(std::int32_t n, std::int32_t a, std::int32_t b) {
    Record("FillGraph(" + std::to_string(n) + ", " + std::to_string(a) + ", " + std::to_string(b) + ")");
    if (DataSource == "MATRIX" || mZTMode == "MATRIX") return;
    std::unique_ptr<Pattern> p;
    Step([&] { p = SampleDatabase().GetPattern(n); });
    // Number 0 stands for no pattern and leaves the present graph and layout alone.
    if (n == 0) return;
    const int infoWidth = frmPatInfo->width();
    // The wide layout covers the information labels; they show again with one pattern.
    QWidget* labels = frmPatInfo->findChild<QWidget*>("frmPatInfoLabels");
    if (b != 0) {
        Step([&] {
            if (labels) labels->hide();
            frmNewGraph->setGeometry(Px(120), frmNewGraph->y(), std::max(0, infoWidth - Px(300)), frmNewGraph->height());
            frmNewGraph->raise();
        });
    } else {
        Step([&] {
            if (labels) labels->show();
            imageview->hide();
            frmNewGraph->setGeometry(Px(4450), frmNewGraph->y(), std::max(0, infoWidth - Px(4500)), frmNewGraph->height());
        });
        // Has to run before CreatePatternGraph: a picture narrows the graph's frame, and the new
        // view takes its aspect from that width.
        if (a == 0 && patternRules.showsSamplePictures && mnuShowSampleImages->isChecked() && p) Step([&] { FindSampleImage(*p); });
    }
    Step([this] { CreatePatternGraph(); });
    // Remembered for the pair caption, which AddSelectedPattern writes when a second curve joins.
    mPairFirst = n;
    if (p) Step([&] { AddPatternToGraph(*p, n); });
}

void ResultsWindowBase::AddSelectedPattern(std::int32_t n) {
    Record("AddSelectedPattern(" + std::to_string(n) + ")");
    if (n > 0) Step([this, n] {
        if (auto p = SampleDatabase().GetPattern(n)) AddPatternToGraph(*p, n);
    });
    mPairSecond = n;
    // The colour count rises with every curve the graph takes, so 2 means a first curve and one
    // added to it, and the caption can name the pair. Any other count brings back the general
    // title.
    if (mOverlayColourCount == 2) Step([this] { ShowPairCaption(mPairFirst, mPairSecond); });
    else frmPatInfo->setTitle("Selected Samples:");
}

void ResultsWindowBase::showMultipleGraphs(const std::vector<std::int32_t>& flags) {
    imageview->hide();
    frmPatInfo->setTitle("Selected Samples:");
    int count = 0;
    // Entry 0 belongs to no pattern, and flags beyond the data set's patterns are not read.
    for (std::size_t i = 1; i < flags.size() && i <= static_cast<std::size_t>(mNumPatterns); ++i) {
        if (flags[i] != 1) continue;
        const auto pattern = static_cast<std::int32_t>(i);
        // The first flagged pattern makes the graph and the rest are laid over it: flags 0, 1, 0,
        // 1 draw pattern 1 through FillGraph and then pattern 3 through AddSelectedPattern.
        if (++count == 1) Step([&] { FillGraph(pattern, 1, 1); });
        else Step([&] { AddSelectedPattern(pattern); });
    }
}

void ResultsWindowBase::UpdatePatternInformation(std::int32_t n, std::int16_t /*flag*/) {
    Record("UpdatePatternInformation(" + std::to_string(n) + ", 0)");
    auto label = [this](const char* name) { return frmPatInfo->findChild<QLabel*>(name); };
    // Gathers the widgets that go grey together. With onePanelButton set, the sample and frame
    // buttons stay out of the list, so their state is not touched here.
    const std::vector<QWidget*> set = [&] {
        std::vector<QWidget*> out;
        for (const char* name : {"lblAngleRange", "lblRawPoints", "lblProcessedPoints", "lblMostSimilar", "lblMax",
                                 "lblMean", "lblAngleRangeCaption", "lblRawPointsCaption", "lblProcessedPointsCaption",
                                 "lblMostSimilarCaption", "lblCountsCaption", "lblMaxCaption", "lblMeanCaption"})
            if (QLabel* l = label(name)) out.push_back(l);
        for (QWidget* w : std::initializer_list<QWidget*>{textPatComments, cmdViewImage, cmdFrame, cmdEditPat})
            if (!onePanelButton || w == textPatComments || w == cmdEditPat) out.push_back(w);
        return out;
    }();
    // The path line is switched separately, because a matrix still shows its data file there while
    // the rest of the panel is disabled.
    auto enableSet = [&](bool on, bool withPath) {
        for (QWidget* w : set) w->setEnabled(on);
        if (withPath) {
            lblFullPath->setEnabled(on);
            if (QLabel* c = label("lblFullPathCaption")) c->setEnabled(on);
        }
    };
    if (mZTMode == "MATRIX" || DataSource == "MATRIX") {
        lblFullPath->setText(QString::fromStdString(fileloc_data));
        enableSet(false, false);
        // A matrix has no pattern: what the panel showed belongs to a pattern of another data set.
        for (const char* name : {"lblAngleRange", "lblRawPoints", "lblProcessedPoints", "lblMostSimilar", "lblMax", "lblMean"})
            if (QLabel* l = label(name)) l->clear();
        if (QLabel* l = label("lblNonCryst")) l->hide();
        textPatComments->clear();
        return;
    }
    try {
        auto p = SampleDatabase().GetPattern(n);
        // Sends a missing pattern to the same handler as a failed read: the panel is disabled, and
        // mCurrentPattern and mCurrentRecord still belong to the pattern shown before.
        if (!p) throw std::runtime_error("no pattern");
        mCurrentPattern = std::move(p);
        mCurrentRecord = n;
        const Pattern& P = *mCurrentPattern;
        if (QAction* pattern = Menu("mnuPattern")) pattern->setEnabled(true);
        frmPatInfo->setTitle(QString::fromStdString("Selected Sample: (" + std::to_string(n) + ")"));
        enableSet(true, true);
        const std::optional<double> nearest = NumberItem(P, "nearestKnownPhase");
        const auto nk = static_cast<std::int16_t>(nearest ? std::lround(*nearest) : 0);
        // A missing item counts as 0, and only a positive number is looked up in the reference
        // database.
        const NearestPhase phase = NearestPhaseText(nk, nk > 0 ? ReferenceDatabase().itemName(nk) : std::string());
        if (QLabel* l = label("lblMostSimilar")) l->setText(QString::fromStdString(phase.text));
        if (QAction* edit = Menu("mnuEditNearPhase")) {
            if (phase.edit == NearestPhase::Edit::Enable) edit->setEnabled(true);
            if (phase.edit == NearestPhase::Edit::Disable) edit->setEnabled(false);
        }
        const std::string longName = TextItem(P, "longfilename");
        if (!longName.empty()) {
            lblFullPath->setToolTip(QString::fromStdString(longName));
            lblFullPath->setText(QString::fromStdString(GetFileNamePart(longName)));
        } else {
            lblFullPath->setText("Not present.");
        }
        const std::optional<double> crystalline = NumberItem(P, "crystalline");
        // Only a stored 0 shows the mark; a pattern without the item is not called
        // non-crystalline.
        if (QLabel* l = label("lblNonCryst")) l->setVisible(crystalline && *crystalline == 0);
        const PanelCounts counts = CountsOfPattern(P);
        QLabel* max = label("lblMax");
        QLabel* mean = label("lblMean");
        if (max && mean) {
            max->setVisible(counts.max.has_value());
            // The mean follows the maximum: without a maximum both are hidden, and a maximum
            // without a mean appears beside a mean of 0.
            mean->setVisible(counts.max.has_value());
            if (counts.max) {
                max->setText(QString::fromStdString(Fixed1(*counts.max)));
                mean->setText(QString::fromStdString(Fixed1(counts.mean.value_or(0))));
            }
        }
        const float sf = PanelScale(NumberItem(P, "Scale Factor"));
        if (QLabel* l = label("lblAngleRange"))
            l->setText(QString::fromStdString(AngleRangeText(P.StartAngle(), P.EndAngle(), sf)));
        const float span = P.EndAngle() - P.StartAngle();
        const std::int32_t raw = UpperBound(P.profile());
        if (QLabel* l = label("lblRawPoints")) l->setText(QString::fromStdString(PointsText(raw, span)));
        // A pattern that was never processed shows its raw count in both places.
        const std::int32_t proc = P.ProcessedProfile().deref().isArray() ? UpperBound(P.ProcessedProfile()) : raw;
        if (QLabel* l = label("lblProcessedPoints")) l->setText(QString::fromStdString(PointsText(proc, span)));
        std::vector<SampleInfoEntry> entries;
        const SampleInfoTableData& table = SampleInfoTable();
        for (int k = 0; k <= SampleInfoFieldCount() && k < kSampleInfoMaxFields; ++k) {
            // The list ends at the first field the table does not hold, so fields after a gap are
            // not shown.
            if (!table.Contains(n, k)) break;
            const SampleInfoField& f = SampleInfoFields()[static_cast<std::size_t>(k)];
            entries.push_back({f.name, table.at(n, k), f.label});
        }
        std::string text = SampleInfoText(entries);
        // The chemical name and the comment stand in only when the sample information gives no
        // text.
        if (text.empty()) text = PanelCommentText(P.ChemicalName(), TextItem(P, "Comment"));
        textPatComments->setPlainText(QString::fromStdString(text));
    } catch (...) {
        enableSet(false, true);
    }
}

// ---------------------------------------------------------------- the views' reports

bool ResultsWindowBase::FilterViewEvent(QObject* watched, QEvent* event) {
    if (FilterPatternEvent(watched, event)) return true;
    if (event->type() == views::ResultWindowNotification::EventType()) {
        const std::pair<QFrame*, PickFrame> frames[] = {
            {frmPies, PickFrame::Pies}, {frmDendro, PickFrame::Dendro}, {frm3Dplot, PickFrame::MMDS},
            {frm2Dplot, PickFrame::PCA}, {frm6dplot, PickFrame::SixD}, {frmAdvanced, PickFrame::Advanced}};
        // The cast rests on the event type compared just above.
        const auto* notice = static_cast<views::ResultWindowNotification*>(event);
        // The scene and link-count reports carry no pick.
        if (notice->notice() == views::ResultWindowNotice::Scene ||
            notice->notice() == views::ResultWindowNotice::LinkCount)
            return true;
        // Frames a window does not have are null and are passed over. A report from a widget
        // outside the table is left unhandled.
        for (const auto& [frame, kind] : frames)
            if (frame && watched == frame) {
                FramePick(kind, notice->value());
                return true;
            }
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // The press is not used up: the filter answers false afterwards, so the control with the
        // focus still receives its F4.
        if (key->key() == Qt::Key_F4 && (widget == this || isAncestorOf(widget))) {
            // The press travels on to the parents of a control that ignores it; it counts once.
            const bool handedOn = lastKeyReceiver_ && lastKeyTime_ == key->timestamp() &&
                                  widget->isAncestorOf(lastKeyReceiver_);
            if (!handedOn) cycleSelection();
            // Updated at each stop, so that a press climbing from a control to its parent and on
            // to the window is recognised every time: the timestamp is the same and the new
            // receiver contains the last one.
            lastKeyReceiver_ = widget;
            lastKeyTime_ = key->timestamp();
        }
    }
    return false;
}

// A window with a pattern view of its own draws in it at any time; a sharing window draws only
// while it is the registered owner.
bool ResultsWindowBase::DrawsInPatternWindow() const { return !sharesPatternView || OwnsPatternView(this); }

void ResultsWindowBase::CloseResultWindows() {
    // A shared view another window took over is that window's to close.
    if (sharesPatternView && !ReleasePatternView(this)) mPatternWindow = 0;
    for (std::int32_t* slot : {&mPieWindow, &mTreeWindow, &m3DPlotWindow, &m2DPlotWindow, &m6DPlotWindow,
                               &mAdvancedWindow, &mPatternWindow}) {
        // The slot is cleared whether or not there was a view to destroy, so a pick that comes in
        // afterwards finds 0 and Deal_Selections returns early.
        if (*slot > 0) Step([this, slot] { viewCalls->Destroy(*slot); });
        *slot = 0;
    }
}

void ResultsWindowBase::ShowPairCaption(std::int32_t first, std::int32_t second) {
    // CellText counts the titles as row and column 0, so pattern numbers go in unchanged: patterns
    // 2 and 5 read matrix entry (1, 4).
    frmPatInfo->setTitle(QString::fromStdString(PairCaption(first, second, std::string(), gridModel->CellText(first, second))));
}

}  // namespace trov::app
