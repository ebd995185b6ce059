/*
 * Shows an automatic run and passes the user's actions on to it. The run code in run_ drives this
 * window through the AutoRunWindow methods, which find widgets by name in controls_, the map
 * filled by Add. Form_Load executes the run synchronously, and the window stays responsive because
 * Yield processes events from inside it. Clicks, keys and close requests can therefore arrive
 * while the run is still on the call stack, which is why running_ guards closing and deferred
 * deletes are held back. Layouts are kept in twips and turned into pixels when placed.
 */
#include "app/runs/qt/auto_db.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <cmath>
#include <vector>

#include "app/options/current_options.h"
#include "app/runs/auto_pattern_plot.h"
#include "app/shell/program_values.h"
#include "graph/graph.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// The basic colour number 12 of the graphs' palette, as 0x00BBGGRR.
constexpr std::int32_t kLightRed = 0x0000FF;

struct LabelSpec {
    const char* name;
    const char* caption;
};

// The names are keys: the layout places the labels by them and the run sets texts by them, so a
// changed name silently loses both.
constexpr LabelSpec kLabels[] = {
    {"Label5", "Looking for data in:"},
    {"lblFileLoc", ""},
    {"lblGotKnownPhases", "Reference phases have been provided."},
    {"lblKnownPhaseLoc", ""},
    {"Label10", "Output files saved in:"},
    {"lblOutputLoc", ""},
    {"lblNumLoaded", "0000"},
    {"Label2", "files loaded of a possible"},
    {"lblNumLeft", "1000"},
    {"Label4", "Patterns currently loaded:"},
    {"Label3", "Most recent sample loaded:"},
    {"lblFirstPat", ""},
    {"lblLastPat", ""},
    {"lblselectedSample", "First sample loaded:"},
};

// Windows unloaded before or during the run (the results window whose re-run command started
// it, for one) are deleted only when the run has ended: the run yields to the events inside
// their commands, which go on with them after it returns.
class DeferredDeletesHeld : public QObject {
public:
    // A filter on the application object sees events for other objects too, so deletions are
    // caught whichever window they belong to.
    DeferredDeletesHeld() { QCoreApplication::instance()->installEventFilter(this); }
    ~DeferredDeletesHeld() override {
        // The filter must go first, since deleteLater posts new events of the very kind it
        // swallows. An object destroyed in the meantime has a null QPointer and is skipped.
        QCoreApplication::instance()->removeEventFilter(this);
        for (const QPointer<QObject>& object : held_)
            if (object) object->deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::DeferredDelete) return false;
        held_.emplace_back(watched);
        // Returning true stops delivery, so the object lives on; other events pass through
        // unchanged.
        return true;
    }

private:
    std::vector<QPointer<QObject>> held_;
};

}  // namespace

// Registers the widget under its name, which makes it reachable for Place, SetText and the other
// lookups. Adding a second widget under the same name would replace the first in the map. A null
// parent leaves the present one, and Qt's parent ownership deletes the widget.
template <class W> W* AutoDB::Add(W* widget, const char* name, QWidget* parent) {
    if (parent) widget->setParent(parent);
    widget->setObjectName(name);
    controls_[name] = widget;
    return widget;
}

AutoDB::AutoDB(AutoRunHost& host, AutoRunStages& stages, const Clock& clock, QWidget* parent)
    : QWidget(parent), run_(*this, host, stages, clock), layout_(DesignAutoRunLayout()) {
    setObjectName("AutoDB");
    setWindowTitle("Automatic Mode");
    setFocusPolicy(Qt::StrongFocus);
    for (const LabelSpec& spec : kLabels) Add(new QLabel(spec.caption, this), spec.name);
    Frame1_ = Add(new QGroupBox("Status", this), "Frame1");
    Add(new QLabel("Waiting for data...", Frame1_), "lblStatus");
    pbProgress_ = Add(new QProgressBar(Frame1_), "pbProgress");
    pbProgress_->setTextVisible(false);
    pbProgress_->setRange(0, 1000);
    pbProgress_->setValue(0);

    auto* match = Add(new QPushButton("Match Now", this), "cmdMatchNow");
    auto* prefs = Add(new QPushButton("Preferences", this), "CmdPrefs");
    auto* quit = Add(new QPushButton("Exit Auto Mode", this), "cmdQuit");
    // Buttons that cannot take focus leave the keyboard to the window, so Escape and Enter reach
    // keyPressEvent.
    for (QPushButton* button : {match, prefs, quit}) button->setFocusPolicy(Qt::NoFocus);
    connect(match, &QPushButton::clicked, this, [this] { cmdMatchNow_Click(run_); });
    connect(prefs, &QPushButton::clicked, this, [this] { CmdPrefs_Click(run_); });
    connect(quit, &QPushButton::clicked, this, [this] { cmdQuit_Click(run_); });

    grdPats_ = Add(new QTableView(this), "grdPats");
    patternRows_ = new QStandardItemModel(0, 2, grdPats_);
    patternRows_->setHorizontalHeaderLabels({"No.", "File name"});
    grdPats_->setModel(patternRows_);
    grdPats_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPats_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPats_->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPats_->verticalHeader()->hide();
    grdPats_->horizontalHeader()->setStretchLastSection(true);
    // A click chooses a record; the view's own choice of a current row as rows arrive does not.
    connect(grdPats_, &QTableView::clicked, this, [this](const QModelIndex& index) { PatternChosen(index.row()); });

    // The progress graphs start empty, without the control's own caption.
    for (const char* name : {"Graph1", "Graph2"}) Add(new trov::graph::Graph(this), name)->Title("");

    resize(Px(layout_.width), Px(layout_.height));
    // Comes last because it positions just the widgets already registered.
    Place();
}

AutoDB::~AutoDB() {
    // The override cursor belongs to the whole application, so a window destroyed while busy must
    // take its own one back.
    if (busy_) QApplication::restoreOverrideCursor();
}

// Returns when the run has ended, not when the window is ready. The starting mode, data type and
// re-run flag are copied beforehand, so they keep their starting values whatever the run changes.
void AutoDB::Form_Load() {
    startedMode_ = MDIMainValues().mode;
    startedDataType_ = MDIMainValues().ZT_DataType;
    startedRerun_ = Program().RerunAnalysis;
    running_ = true;
    {
        // The inner scope ends the holding as soon as the run returns; the held objects are then
        // deleted from the event loop, not here.
        DeferredDeletesHeld held;
        FormLoad(run_);
    }
    running_ = false;
    SetBusyPointer(false);
}

// There are 1440 twips to an inch: at 96 dots per inch, 360 twips become 24 pixels. Rounding means
// that converting to pixels and back can differ slightly from the starting value.
int AutoDB::Px(double twips) const { return static_cast<int>(std::lround(twips * logicalDpiX() / 1440.0)); }
double AutoDB::Twips(int pixels) const { return pixels * 1440.0 / logicalDpiX(); }

// Layout names without a widget are skipped. Positions are relative to the parent, so the status
// label and progress bar are placed within Frame1.
void AutoDB::Place() {
    for (const auto& [name, place] : layout_.controls) {
        const auto found = controls_.find(name);
        if (found == controls_.end()) continue;
        found->second->setGeometry(Px(place.left), Px(place.top), Px(place.width), Px(place.height));
    }
}

void AutoDB::Form_Resize(int widthTwips, int heightTwips) {
    // The current layout is also the input, so values the resize rule leaves alone carry over from
    // the previous size.
    layout_ = ResizedAutoRunLayout(layout_, widthTwips, heightTwips);
    Place();
}

void AutoDB::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize(static_cast<int>(std::lround(Twips(width()))), static_cast<int>(std::lround(Twips(height()))));
}

void AutoDB::keyPressEvent(QKeyEvent* event) {
    // The run expects numeric key codes, 27 for Escape and 13 for Enter; both Enter keys count.
    // Other keys go to Qt's default handling.
    if (event->key() == Qt::Key_Escape) FormKeyDown(run_, 27);
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) FormKeyDown(run_, 13);
    else QWidget::keyPressEvent(event);
}

void AutoDB::EndRunAtOnce() {
    if (running_) EndRunByUser(run_);
}

void AutoDB::closeEvent(QCloseEvent* event) {
    // The pipeline runs inside this window's loading: it goes only once the run has ended.
    if (running_) {
        // Its close box ends the run as Exit Auto Mode does, with its question. The program
        // hides a window it unloads (a results window going takes it along): that ends the run
        // unasked and unsaid. A run ended already closes without either.
        if (!run_.manualCancelRun && isVisible()) {
            cmdQuit_Click(run_);
        } else if (!run_.manualCancelRun) {
            run_.gotoTimer = false;
            run_.manualCancelRun = true;
            run_.domatch = false;
            // The files loaded so far become the total: stopped at 40 of 1000, both totals are 40
            // and those counters show nothing outstanding.
            run_.TotalFiles = static_cast<std::int16_t>(run_.fileCounter);
            run_.currentFilesToLoad = run_.TotalFiles;
            StopRunningClusterProgram(run_);
            ShowWindow(false);
        }
        // Refusing the event keeps the window and run_ alive, because Form_Load is still executing
        // further up the stack.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// The number written to the first column is what PatternChosen reads back to find the record, so
// it must stay plain digits. The model takes ownership of the cells.
void AutoDB::AddPatternRow(std::int32_t index, const std::string& fileName) {
    QList<QStandardItem*> row = {new QStandardItem(QString::number(index)), new QStandardItem(ToQString(fileName)),
                                 new QStandardItem()};
    for (QStandardItem* cell : row) cell->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    patternRows_->appendRow(row);
}

std::int32_t AutoDB::PatternRowCount() const { return patternRows_->rowCount(); }

void AutoDB::SetProgressValue(std::int32_t value) { pbProgress_->setValue(value); }

void AutoDB::SetupPatternGrid() {
    patternRows_->setColumnCount(3);
    // Drops the rows of an earlier setup while keeping the columns.
    patternRows_->setRowCount(0);
    patternRows_->setHorizontalHeaderLabels({"No.", "File name", ""});
    grdPats_->setColumnWidth(0, Px(450));
    // The name column gets what the number column leaves: in a view 600 pixels wide at 96 dots per
    // inch that is 600 - 30 = 570. The lower limit of 0 covers a view narrower than the first
    // column.
    grdPats_->setColumnWidth(1, std::max(0, grdPats_->viewport()->width() - grdPats_->columnWidth(0)));
    for (int column = 0; column < 3; ++column) {
        if (QStandardItem* header = patternRows_->horizontalHeaderItem(column))
            header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// Draws into one of the two graphs and then names the file beneath it. The graph name must be a
// registered Graph: at() throws for an unknown name, and the static cast checks nothing. The
// labels are updated even when a drawing step fails.
void AutoDB::DrawPattern(const char* graphName, const char* label, Pattern& pattern, bool latest) {
    auto* graph = static_cast<trov::graph::Graph*>(controls_.at(graphName));
    const PatternPlot plot = PatternPlotOf(pattern);
    // Each step that fails is passed over.
    auto step = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    step([&] {
        graph->setVisible(true);
        graph->FastDraw(frmOptionsInstance()("optFast").Option());
    });
    step([&] {
        // Emptied first, so that the pattern drawn before does not stay beside the new one.
        graph->EmptyData();
        graph->NewSeries();
        graph->SetData(1, plot.profile, plot.start, plot.end, false, 1.0f, false, plot.grid);
        graph->SeriesColor(1, kLightRed);
    });
    step([&] {
        graph->Draw();
        if (latest) graph->Draw();
        else graph->Refresh();
    });
    SetVisible("Label3", true);
    SetText(label, plot.fileName);
    SetVisible(label, true);
}

void AutoDB::ShowLatestPattern(Pattern& pattern) { DrawPattern("Graph1", "lblLastPat", pattern, true); }
void AutoDB::ShowSelectedPattern(Pattern& pattern) { DrawPattern("Graph2", "lblFirstPat", pattern, false); }

void AutoDB::PatternChosen(int row) {
    if (row < 0) return;
    bool ok = false;
    // The record number comes from the row's text, not from its position. Text that is no number,
    // or a record the database does not return, leaves the display as it was.
    const int index = patternRows_->item(row, 0)->text().toInt(&ok);
    if (!ok) return;
    const std::unique_ptr<Pattern> pattern = run_.db->GetPattern(index);
    if (!pattern) return;
    ShowSelectedPattern(*pattern);
    SetText("lblselectedSample", "Selected sample:");
}

// ---- AutoRunWindow

void AutoDB::SetCaption(const std::string& caption) {
    setWindowTitle(ToQString(caption));
    // Inside an MDI area the visible title bar is the subwindow's, so both titles are set.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->setWindowTitle(ToQString(caption));
}

// The widget's actual type decides which text property is set; unknown names and other widget
// types are ignored, so the run can name a control without checking for it.
void AutoDB::SetText(const std::string& control, const std::string& text) {
    const auto found = controls_.find(control);
    if (found == controls_.end()) return;
    if (auto* label = qobject_cast<QLabel*>(found->second)) label->setText(ToQString(text));
    else if (auto* button = qobject_cast<QPushButton*>(found->second)) button->setText(ToQString(text));
    else if (auto* frame = qobject_cast<QGroupBox*>(found->second)) frame->setTitle(ToQString(text));
}

std::string AutoDB::Text(const std::string& control) const {
    const auto found = controls_.find(control);
    if (found == controls_.end()) return {};
    if (auto* label = qobject_cast<QLabel*>(found->second)) return FromQString(label->text());
    if (auto* button = qobject_cast<QPushButton*>(found->second)) return FromQString(button->text());
    // Reached for widgets other than labels and buttons, which read as empty just like an unknown
    // name.
    return {};
}

void AutoDB::SetToolTip(const std::string& control, const std::string& tip) {
    const auto found = controls_.find(control);
    if (found != controls_.end()) found->second->setToolTip(ToQString(tip));
}

void AutoDB::SetVisible(const std::string& control, bool visible) {
    const auto found = controls_.find(control);
    if (found != controls_.end()) found->second->setVisible(visible);
}

void AutoDB::SetEnabled(const std::string& control, bool enabled) {
    const auto found = controls_.find(control);
    if (found != controls_.end()) found->second->setEnabled(enabled);
}

void AutoDB::SetProgressRange(std::int32_t minimum, std::int32_t maximum) { pbProgress_->setRange(minimum, maximum); }

void AutoDB::ShowPatternViews(bool visible) {
    for (const char* name : {"grdPats", "Graph1", "Graph2", "Label3", "Label4", "lblLastPat", "lblFirstPat",
                             "lblselectedSample"})
        SetVisible(name, visible);
}

void AutoDB::SetBusyPointer(bool busy) {
    // Qt stacks override cursors, so each push needs one pop. Skipping repeats keeps them paired:
    // busy, busy, idle pushes once and pops once.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

// User actions run inside this call, before the run continues. After it returns, the run may have
// been cancelled or its counters changed.
void AutoDB::Yield() { QCoreApplication::processEvents(); }

void AutoDB::ShowWindow(bool visible) {
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Without an MDI subwindow the window is its own frame. With one, both are switched, since
    // isVisible in closeEvent asks about the inner window.
    if (!frame) frame = this;
    frame->setVisible(visible);
    if (frame != this) setVisible(visible);
    if (visible) {
        frame->raise();
        setFocus();
    }
}

}  // namespace trov::app
