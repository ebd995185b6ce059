/*
 * Puts the options sub-dialogs on the screen, each as a window over a modal form model. The base
 * constructor makes the binder and hooks the model's hide event; the derived constructor then
 * places the bound widgets and ends with Finish, which refreshes them and fixes the size. The
 * model decides when a window closes, and its hide callback ends exec(). MakeSubDialogWindow picks
 * the window class from the model's type, and InstallOptionsWindows registers the functions by
 * which the models reach these windows, the rank weighting dialog and the welcome window.
 */
#include "app/options/qt/sub_dialog_windows.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core_gui/window_placement.h"
#include "app/matching/qt/frm_rank_weighting.h"
#include "app/options/db_run_on.h"
#include "app/options/frm_bg_options.h"
#include "app/options/frm_cluster_opts.h"
#include "app/options/frm_colour_picker.h"
#include "app/options/frm_zt_match_opts.h"
#include "app/options/frm_zt_quant_settings.h"
#include "app/options/qt/form_binder.h"
#include "app/options/qt/gap_line.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// The cast is unchecked, so the name must belong to a text box bound to a QLineEdit. Index -1 is
// for a control outside an array; 3 with "txtColour" means that element of the array.
QLineEdit* Edit(FormBinder& b, const char* name, int index = -1) {
    auto* edit = static_cast<QLineEdit*>(b.Widget(name, index));
    edit->setFixedWidth(TwipsToPixels(edit, 900));
    return edit;
}

// Pass wrap as false for a short caption within a row or for a path, which should stay on one
// line.
QLabel* Text(FormBinder& b, const char* name, int index = -1, bool wrap = true) {
    auto* label = static_cast<QLabel*>(b.Widget(name, index));
    label->setWordWrap(wrap);
    return label;
}

// A caption with its boxes in its gaps, placed for the label's control.
QWidget* Gaps(FormBinder& b, const char* name, int index, std::vector<QWidget*> boxes) {
    // The boxes fill the gaps from the left, so their order in the list has to follow the caption,
    // with a null for a gap to be left empty.
    auto* line = new GapLine(static_cast<QLabel*>(b.Widget(name, index)), boxes);
    b.SetPlaced(b.form()(name, index), line);
    return line;
}

// The first name becomes the default button, the one Enter presses, so the list must not be empty
// and its order matters.
QHBoxLayout* ButtonRow(FormBinder& b, std::initializer_list<const char*> names) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (const char* name : names) row->addWidget(b.Placed(name));
    static_cast<QPushButton*>(b.Widget(*names.begin()))->setDefault(true);
    return row;
}

// The box becomes the parent of the widgets in content. A widget takes one layout, so a frame can
// be filled once.
QGroupBox* Frame(FormBinder& b, const char* name, QLayout* content) {
    auto* box = static_cast<QGroupBox*>(b.Widget(name));
    box->setLayout(content);
    return box;
}

class ClusterOptsWindow : public ModalFormWindow {
public:
    ClusterOptsWindow(frmClusterOpts& model, QWidget* parent) : ModalFormWindow(model, parent) {
        FormBinder& b = binder();
        auto* methods = new QGridLayout;
        // Fills downwards, four to a column: index 5 goes to row 1 of the second column. Row 4 is
        // left to chkBestMethod, which spans two columns, so indices 0 to 7 fit this grid.
        for (int i : model.optCluster.Indices()) methods->addWidget(b.Placed("optCluster", i), i % 4, i / 4);
        methods->addWidget(b.Placed("chkBestMethod"), 4, 0, 1, 2);
        QGroupBox* frame1 = Frame(b, "Frame1", methods);

        auto* advanced = new QGridLayout;
        advanced->addWidget(b.Placed("chkINSCAL"), 0, 0, 1, 2);
        advanced->addWidget(b.Placed("chkUseProcrustes"), 1, 0);
        advanced->addWidget(b.Placed("chkProcrustesScaling"), 1, 1);
        advanced->addWidget(b.Placed("chkDetailedClustering"), 2, 0, 1, 2);
        advanced->addWidget(Gaps(b, "lblFuzzy", -1, {Edit(b, "txtCutoffLow"), Edit(b, "txtCutoffHigh")}), 3, 0, 1, 2);
        advanced->addWidget(b.Placed("chkDebug"), 4, 0);
        advanced->addWidget(b.Placed("chkVerbose"), 4, 1);
        QGroupBox* frame2 = Frame(b, "Frame2", advanced);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(frame1);
        layout->addWidget(frame2);
        layout->addLayout(ButtonRow(b, {"cmdOK", "cmdCancel"}));
        if (model.Compact()) {
            // The results windows' layout: buttons 2760 twips from the top, the window 3630
            // twips high with its caption bar (about 360 twips of it).
            const int buttonsTop = TwipsToPixels(this, 2760);
            const QMargins margins = layout->contentsMargins();
            // Sized so that top margin, Frame1 and one spacing end where the buttons begin. At 15
            // twips a pixel that is 184; with a margin of 9 and a spacing of 6, Frame1 is 169
            // high. The sum has no share for Frame2, so it comes out when that frame is hidden and
            // takes no room.
            frame1->setFixedHeight(buttonsTop - margins.top() - layout->spacing());
            // A widget's height leaves out the title bar, hence the subtraction: 3270 twips, or
            // 218 pixels at 15 twips a pixel. Finish recognises this fixed height and keeps it.
            setFixedHeight(TwipsToPixels(this, 3630 - 360));
            // Takes up the height below the buttons, which would otherwise be spread over the
            // rows.
            layout->addStretch(1);
        }
        Finish();
    }
};

class MatchOptsWindow : public ModalFormWindow {
public:
    explicit MatchOptsWindow(frmZTMatchOpts& model, QWidget* parent) : ModalFormWindow(model, parent) {
        FormBinder& b = binder();
        auto* match = new QGridLayout;
        match->addWidget(Text(b, "Label1"), 0, 0, 1, 6);
        const char* weights[] = {"weight1", "weight2", "weight3", "weight4"};
        for (int t = 0; t < 4; ++t) {
            // Test t stands in row t + 1, below the text in row 0. It spans columns 0 to 3, and
            // its weight box takes column 4.
            match->addWidget(b.Placed("Check1", t), t + 1, 0, 1, 4);
            match->addWidget(Edit(b, weights[t]), t + 1, 4);
        }
        match->addWidget(b.Placed("chkOffsetLinear"), 5, 0, 1, 6);
        auto* shifts = new QHBoxLayout;
        shifts->addSpacing(TwipsToPixels(this, 300));
        shifts->addWidget(Text(b, "a0", -1, false));
        shifts->addWidget(Edit(b, "txt_a0"));
        shifts->addWidget(Text(b, "Label4", -1, false));
        shifts->addWidget(Edit(b, "txt_a1"));
        shifts->addWidget(b.Placed("cmbShiftType"));
        shifts->addWidget(b.Placed("chkOffsetNonLinear"));
        shifts->addStretch(1);
        match->addLayout(shifts, 6, 0, 1, 6);
        // Column 5 holds no widget of its own and takes the spare width, so the weight boxes stay
        // close to their tests.
        match->setColumnStretch(5, 1);

        auto* known = new QGridLayout;
        known->addWidget(Text(b, "Label2"), 0, 0);
        // Label2 may wrap over several lines; the box then stands level with the last one.
        known->addWidget(Edit(b, "txtZTknownRankCutoff"), 0, 1, Qt::AlignBottom);
        known->setColumnStretch(0, 1);

        auto* amorphous = new QGridLayout;
        amorphous->addWidget(Text(b, "Label14"), 0, 0, 1, 2);
        amorphous->addWidget(Gaps(b, "Label3", -1, {Edit(b, "txtZTamorphCutoff")}), 1, 0, 1, 2);
        amorphous->addWidget(Text(b, "Label15"), 2, 0);
        amorphous->addWidget(Edit(b, "txtMinPks"), 2, 1);
        amorphous->addWidget(Text(b, "Label7"), 3, 0);
        amorphous->addWidget(Edit(b, "txtAmorphSmoothing"), 3, 1);
        amorphous->addWidget(Text(b, "Label5"), 4, 0, 1, 2);
        amorphous->addWidget(b.Placed("chkFourierMethod"), 5, 0);
        // The value shares the row of the check box it stands beside, while the other boxes here
        // follow a text.
        amorphous->addWidget(Edit(b, "txtFourierPowderIndicatorValue"), 5, 1);
        amorphous->addWidget(b.Placed("chkIgnoreNonCryst"), 6, 0, 1, 2);
        amorphous->setColumnStretch(0, 1);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(Frame(b, "Frame1", match));
        layout->addWidget(Frame(b, "Frame2", known));
        layout->addWidget(Frame(b, "Frame3", amorphous));
        layout->addLayout(ButtonRow(b, {"cmdOK", "cmdCancel"}));
        Finish();
    }
};

class QuantSettingsWindow : public ModalFormWindow {
public:
    QuantSettingsWindow(frmZTquantSettings& model, QWidget* parent) : ModalFormWindow(model, parent) {
        FormBinder& b = binder();
        auto* grid = new QGridLayout;
        // The number of the next grid row. It goes up with the last widget of a row, so a text and
        // its box use the same value.
        int row = 0;
        grid->addWidget(b.Placed("chkZTdoQuant", -1, 60), row++, 0, 1, 2);
        grid->addWidget(Text(b, "Label1"), row, 0);
        grid->addWidget(Edit(b, "txtZTnumPhasesInMixture"), row++, 1);
        grid->addWidget(Gaps(b, "Label2", -1, {Edit(b, "txtZTminQuantValue")}), row++, 0, 1, 2);
        // The null leaves the first gap of the caption empty, so it shrinks to one blank, and the
        // box goes into the second gap.
        grid->addWidget(Gaps(b, "Label3", -1, {nullptr, Edit(b, "txtZTmaxQuantError")}), row++, 0, 1, 2);
        auto* line = static_cast<QLabel*>(b.Widget("Line1"));
        // Line1 is bound to a label; this frame style makes it draw a horizontal rule.
        line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        line->setFixedHeight(TwipsToPixels(this, 120));
        grid->addWidget(line, row++, 0, 1, 2);
        grid->addWidget(b.Placed("chkQuantAll"), row++, 0, 1, 2);
        grid->addWidget(b.Placed("chkUseSVD"), row++, 0, 1, 2);
        grid->addWidget(Text(b, "Label4"), row, 0);
        grid->addWidget(Edit(b, "txtMinR2"), row++, 1);
        grid->addWidget(Text(b, "Label5"), row, 0);
        grid->addWidget(Edit(b, "txtMaxRprof"), row++, 1);
        grid->addWidget(b.Placed("chkDetailedResults"), row++, 0, 1, 2);
        grid->setColumnStretch(0, 1);

        auto* layout = new QVBoxLayout(this);
        layout->addLayout(grid);
        layout->addLayout(ButtonRow(b, {"cmdOK", "cmdCancel"}));
        Finish();
    }
};

class BGOptionsWindow : public ModalFormWindow {
public:
    BGOptionsWindow(frmBGOptions& model, QWidget* parent) : ModalFormWindow(model, parent) {
        FormBinder& b = binder();
        auto* grid = new QGridLayout;
        int row = 0;
        // The rows come from the model: each text box in form order, with its prompt in front. A
        // text box added to the form gets its row without a change here, as long as it is not an
        // array element, since Edit is given the name alone.
        for (Control* control : model.Controls()) {
            if (control->Kind() != ControlKind::TextBox) continue;
            grid->addWidget(new QLabel(ToQString(control->Prompt())), row, 0);
            grid->addWidget(Edit(b, control->Name().c_str()), row++, 1);
        }
        grid->addWidget(b.Placed("chkDefaults"), row++, 0, 1, 2);
        grid->setColumnStretch(0, 1);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(grid);
        layout->addLayout(ButtonRow(b, {"cmdOK", "cmdCancel"}));
        Finish();
    }
};

class ColourPickerWindow : public ModalFormWindow {
public:
    ColourPickerWindow(frmColourPicker& model, QWidget* parent) : ModalFormWindow(model, parent) {
        FormBinder& b = binder();
        auto* grid = new QGridLayout;
        int row = 0;
        grid->addWidget(b.Placed("chkDoColour"), row++, 0, 1, 2);
        // Label3, txtColour and frmColour are arrays with the same index: element i of each makes
        // up one row.
        for (int i = 0; i < 5; ++i) {
            grid->addWidget(Gaps(b, "Label3", i, {Edit(b, "txtColour", i)}), row, 0);
            auto* colour = static_cast<QLabel*>(b.Widget("frmColour", i));
            colour->setFrameStyle(QFrame::Box | QFrame::Plain);
            colour->setFixedSize(TwipsToPixels(this, 900), TwipsToPixels(this, 285));
            colour->setCursor(Qt::PointingHandCursor);
            grid->addWidget(colour, row++, 1);
        }
        grid->addWidget(Text(b, "Label4"), row++, 0, 1, 2);
        grid->addWidget(Text(b, "Label1"), row, 0);
        grid->addWidget(Edit(b, "txtMaxHighlightNumber"), row++, 1);
        grid->addWidget(Text(b, "Label2"), row, 0);
        grid->addWidget(Edit(b, "txtCellSize"), row++, 1);
        grid->addWidget(b.Placed("chkBold"), row, 0);
        grid->addWidget(Edit(b, "txtBold"), row++, 1);
        grid->setColumnStretch(0, 1);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(grid);
        layout->addLayout(ButtonRow(b, {"cmdOK", "cmdCancel"}));
        Finish();
    }
};

class RunOnWindow : public ModalFormWindow {
public:
    RunOnWindow(dbRunOn& model, QWidget* parent) : ModalFormWindow(model, parent) {
        FormBinder& b = binder();
        // Makes a row of a chooser button and the path it sets. The minimum of 1 and the Ignored
        // policy keep a long path from widening the window.
        auto location = [&](const char* button, const char* label) {
            auto* row = new QHBoxLayout;
            row->addWidget(b.Placed(button));
            QLabel* path = Text(b, label, -1, false);
            path->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            path->setMinimumWidth(1);
            path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(path, 1);
            return row;
        };
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(Frame(b, "Frame1", location("cmdGetDatabase", "lblDataLocation")));
        layout->addWidget(Frame(b, "Frame3", location("cmdBrowseOutput", "lblOutputLocation")));
        layout->addWidget(b.Placed("chkIncludeCIF"));
        layout->addWidget(b.Placed("chkCIFsTheSame"));
        layout->addLayout(ButtonRow(b, {"cmdOK", "cmdCancel"}));
        // The path labels ask for no width, so the size hint alone could leave them cramped.
        // Finish takes the larger of hint and minimum, which makes this at least 480 pixels at 15
        // twips a pixel.
        setMinimumWidth(TwipsToPixels(this, 7200));
        Finish();
    }
};

// A modal window comes first, so a sub-dialog opened from an options dialog stands over that
// dialog. The result is null when no window is active, and the new dialog then has no parent.
QWidget* Owner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

}  // namespace

ModalFormWindow::ModalFormWindow(ModalForm& model, QWidget* parent)
    : QDialog(parent), model_(model), binder_(std::make_unique<FormBinder>(model)) {
    setObjectName(ToQString(model.Name()));
    setWindowTitle(ToQString(model.Caption()));
    setModal(true);
    // Hiding the model ends exec() with Accepted, whichever button led to it, so the result code
    // does not tell OK from Cancel. The callback holds this and must not outlast the window.
    model_.OnHide([this] { QDialog::done(QDialog::Accepted); });
}

// The callback is taken off first, since the model is a reference and can live on after the
// window. The binder then goes while the child widgets still exist.
ModalFormWindow::~ModalFormWindow() {
    model_.OnHide(nullptr);
    binder_.reset();
}

// To be called last in a derived constructor, as the size is read from the finished layout and
// then locked.
void ModalFormWindow::Finish() {
    binder_->Refresh();
    QSize size = sizeHint().expandedTo(minimumSize());
    // Qt's limit stands for no maximum, so a smaller value means that the constructor fixed the
    // height, as the compact ClusterOptsWindow does.
    if (maximumHeight() < QWIDGETSIZE_MAX) size.setHeight(maximumHeight());  // a designed height
    setFixedSize(size);
    // Dialogs stand centred on the screen, as every dialog of the program does.
    CentreOnScreen(*this);
}

void ModalFormWindow::reject() {
    // The close box (title bar, Escape) is the model's: a dialog that stays shown stays open.
    if (model_.Showing()) model_.CloseBox();
    // Asked again because CloseBox may have changed it. For a model that no longer shows, the
    // result becomes Rejected, even where the hide callback has just set Accepted.
    if (!model_.Showing()) QDialog::done(QDialog::Rejected);
}

// Tries each known form type in turn. A model of another type gives null, and the shower below
// then opens nothing, so a new sub-dialog needs a line here.
std::unique_ptr<ModalFormWindow> MakeSubDialogWindow(ModalForm& model, QWidget* parent) {
    if (auto* m = dynamic_cast<frmClusterOpts*>(&model)) return std::make_unique<ClusterOptsWindow>(*m, parent);
    if (auto* m = dynamic_cast<frmZTMatchOpts*>(&model)) return std::make_unique<MatchOptsWindow>(*m, parent);
    if (auto* m = dynamic_cast<frmZTquantSettings*>(&model)) return std::make_unique<QuantSettingsWindow>(*m, parent);
    if (auto* m = dynamic_cast<frmBGOptions*>(&model)) return std::make_unique<BGOptionsWindow>(*m, parent);
    if (auto* m = dynamic_cast<frmColourPicker*>(&model)) return std::make_unique<ColourPickerWindow>(*m, parent);
    if (auto* m = dynamic_cast<dbRunOn*>(&model)) return std::make_unique<RunOnWindow>(*m, parent);
    return nullptr;
}

void InstallOptionsWindows() {
    SetModalShower([](ModalForm& model) {
        // exec() blocks until the window ends, and the window is destroyed right after it. The
        // model belongs to the caller and keeps its state.
        if (std::unique_ptr<ModalFormWindow> window = MakeSubDialogWindow(model, Owner())) window->exec();
    });
    SetRankWeightsEditor([](const std::array<std::string, 4>& texts) -> std::optional<std::array<std::string, 4>> {
        frmRankWeighting dialog(Owner());
        dialog.SetTexts(texts);
        dialog.exec();
        // doneOK decides and not the result of exec(). Without it the caller gets nullopt and none
        // of the texts typed into the dialog.
        if (!dialog.doneOK) return std::nullopt;
        return dialog.Texts();
    });
    dbRunOn::SetWelcomeCloser([] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The welcome window is found by its object name, which saves this code its class. If
            // that name changes, the loop finds nothing and the window stays open.
            if (window->objectName() != "dbWelcome" || !window->isVisible()) continue;
            window->hide();
            window->close();
        }
    });
}

}  // namespace trov::app
