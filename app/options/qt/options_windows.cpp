/*
 * Builds the options dialogs from their form models: a tab strip, a stack of pages whose frames
 * are laid out in grids, and a row of buttons below. The base constructor takes the widgets from a
 * FormBinder, places them, intercepts the four dialog buttons and then refreshes the binder. A tab
 * change goes to the model's strip first, and the page shown follows from strip_.selected. The
 * derived classes supply the model, title, width and column plan, and forward Apply and
 * LoadSettings to that model. frmOptions and multiOptions are shared models that their windows
 * refer to, while dbOptionsWindow owns its model.
 */
#include "app/options/qt/options_windows.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "app/core/edition.h"
#include "app/core_gui/window_placement.h"
#include "app/options/current_options.h"
#include "app/options/options_command.h"
#include "app/options/qt/form_binder.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

// Captions longer than this wrap beside their box.
constexpr int kWrapFrom = 44;
// Prompts longer than this take a row of their own.
constexpr std::size_t kLongPrompt = 40;

bool IsDialogButton(const std::string& name) {
    return name == "cmdOK" || name == "cmdApply" || name == "cmdCancel" || name == "cmdMakeDefaults";
}

// Controls name their container by this text, so it has to match exactly: page 2 is
// "picOptions(2)".
std::string PageName(int page) { return "picOptions(" + std::to_string(page) + ")"; }

// A tab caption as the strip shows it: one "&" is a mnemonic in Qt, so it is doubled.
QString TabText(const std::string& caption) { return ToQString(caption).replace("&", "&&"); }

// The data-type columns of multiOptions' processing frame start at these prompts.
const std::set<std::string> kDataTypeHeads = {"PXRD", "Raman", "DSC", "Other"};

// The weight box that stands beside each test box in the rows of a matching frame.
std::map<std::string, std::string> WeightPartners() {
    // Keys are full control names. Without a suffix, Check1(2) goes with weight3. In multiOptions
    // the same indices belong to other weights, so those keys end in "#multi": type 1, t 2 reads
    // tick 5 and pairs Check1(5) with weight3(1).
    std::map<std::string, std::string> partners;
    for (int t = 0; t < 4; ++t)
        partners["Check1(" + std::to_string(t) + ")"] = "weight" + std::to_string(t + 1);
    // multiOptions: the test boxes of each data type and their weight elements.
    const int ticks[4][4] = {{0, 2, 4, 3}, {8, 6, 5, 7}, {9, 11, 12, 10}, {16, 14, 13, 15}};
    for (int type = 0; type < 4; ++type)
        for (int t = 0; t < 4; ++t)
            partners["Check1(" + std::to_string(ticks[type][t]) + ")#multi"] =
                "weight" + std::to_string(t + 1) + "(" + std::to_string(type) + ")";
    return partners;
}

// Rows of one frame: prompts in column 0, their controls in column 1 (or two pairs a row),
// boxes and long texts across the row.
class FrameRows {
public:
    FrameRows(FormBinder& binder, QGridLayout* grid, bool multi) : binder_(binder), grid_(grid), multi_(multi) {
        grid_->setColumnStretch(1, 1);
        grid_->setHorizontalSpacing(6);
        grid_->setVerticalSpacing(3);
    }

    // Walks the controls in the order given and places each by the first case that fits: test box
    // with weight, button, location with chooser, option button, control without a prompt, long
    // prompt or heading, short prompt. The order of the cases matters: a label followed by a
    // button would otherwise end up in one of the prompt cases, apart from its button. A control
    // placed beside another one is noted in placedAsPartner and skipped when the walk reaches it.
    void Add(const std::vector<Control*>& controls) {
        static const std::map<std::string, std::string> partners = WeightPartners();
        std::set<std::string> placedAsPartner;
        std::string promptedGroup;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            Control& c = *controls[i];
            if (placedAsPartner.count(c.FullName())) continue;
            Control* next = i + 1 < controls.size() ? controls[i + 1] : nullptr;
            const std::string& prompt = c.Prompt();
            QWidget* widget = binder_.Placed(c, kWrapFrom);

            // A test box with its weight box beside it.
            auto partner = partners.find(c.FullName() + (multi_ ? "#multi" : ""));
            if (c.Kind() == ControlKind::CheckBox && partner != partners.end()) {
                std::string name = partner->second;
                int index = -1;
                // "weight3(1)" becomes the name "weight3" and index 1, as stoi stops at the
                // closing parenthesis. "weight3" alone keeps index -1, which stands for a control
                // outside an array.
                if (auto open = name.find('('); open != std::string::npos) {
                    index = std::stoi(name.substr(open + 1));
                    name = name.substr(0, open);
                }
                // When the form has no such weight, the test box falls through to the cases below
                // and is placed like other check boxes.
                if (Control* weight = binder_.form().Find(name, index)) {
                    QWidget* box = Narrow(binder_.Placed(*weight));
                    grid_->addWidget(widget, row_, 0);
                    grid_->addWidget(box, row_++, 1, Qt::AlignLeft);
                    placedAsPartner.insert(weight->FullName());
                    continue;
                }
            }
            if (c.Kind() == ControlKind::CommandButton) {
                // Buttons in a row of their own, side by side.
                if (!buttons_) {
                    buttons_ = new QHBoxLayout;
                    grid_->addLayout(buttons_, row_++, 0, 1, 2);
                }
                buttons_->addWidget(widget);
                // The last button of a run closes the row, and the null makes the next run open a
                // new one. The stretch packs the buttons to the left.
                if (!next || next->Kind() != ControlKind::CommandButton) {
                    buttons_->addStretch(1);
                    buttons_ = nullptr;
                }
                continue;
            }
            if (c.Kind() == ControlKind::Label && next && next->Kind() == ControlKind::CommandButton &&
                next->Container() == c.Container()) {
                // A location and its chooser: the prompt above, the location beside the button.
                if (!prompt.empty()) Span(Prompt(prompt));
                auto* row = new QHBoxLayout;
                row->addWidget(Location(widget), 1);
                // Right-aligned, so that a button whose location is hidden keeps its size.
                row->addWidget(binder_.Placed(*next), 0, Qt::AlignRight);
                grid_->addLayout(row, row_++, 0, 1, 2);
                // Without this the next turn of the loop would take the chooser for a button and
                // move it to a row of its own.
                placedAsPartner.insert(next->FullName());
                continue;
            }
            // The option that carries the prompt opens its group. Later options of that group have
            // no prompt and line up under the first in column 1; an option of another group spans
            // both columns.
            if (c.Kind() == ControlKind::OptionButton) {
                if (!prompt.empty()) {
                    promptedGroup = c.Group();
                    grid_->addWidget(Prompt(prompt), row_, 0, Qt::AlignTop);
                    grid_->addWidget(widget, row_++, 1);
                } else if (c.Group() == promptedGroup) {
                    grid_->addWidget(widget, row_++, 1);
                } else {
                    Span(widget);
                }
                continue;
            }
            if (prompt.empty()) {
                if (auto* label = qobject_cast<QLabel*>(binder_.Widget(c))) {
                    // A caption with a blank in it is taken as prose and may wrap. One without,
                    // such as a one-word path or an empty text, gets the sunken look of a
                    // location. The caption at the time of building decides.
                    if (c.Caption().find(' ') != std::string::npos) label->setWordWrap(true);
                    else Location(label);
                }
                Span(widget);
                continue;
            }
            // A prompt of 40 bytes stays beside its control and one of 41 goes above it. The
            // data-type names are short but still get a row of their own, in bold, as they head a
            // column.
            if (prompt.size() > kLongPrompt || kDataTypeHeads.count(prompt)) {
                Span(Prompt(prompt, kDataTypeHeads.count(prompt) > 0));
                Span(widget);
                continue;
            }
            grid_->addWidget(Prompt(prompt), row_, 0);
            // A box of fixed width needs the left alignment, or the grid would centre it in the
            // wider column.
            if (c.Kind() == ControlKind::TextBox) grid_->addWidget(Narrow(widget), row_++, 1, Qt::AlignLeft);
            else grid_->addWidget(widget, row_++, 1);
        }
    }

private:
    void Span(QWidget* widget) { grid_->addWidget(widget, row_++, 0, 1, 2); }

    static QLabel* Prompt(const std::string& text, bool heading = false) {
        auto* label = new QLabel(ToQString(text));
        label->setWordWrap(text.size() > kLongPrompt);
        if (heading) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        return label;
    }
    // Number boxes are short.
    QWidget* Narrow(QWidget* widget) {
        // Widgets other than line edits pass through with their width unchanged.
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setFixedWidth(TwipsToPixels(edit, 1100));
        return widget;
    }
    // A path may be longer than the frame: it never widens the window (its tool tip holds it).
    static QWidget* Location(QWidget* widget) {
        widget->setMinimumWidth(1);
        // With Ignored the layout pays no heed to the width of the text and gives the widget what
        // is left over.
        widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        if (auto* label = qobject_cast<QLabel*>(widget)) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return widget;
    }

    FormBinder& binder_;
    QGridLayout* grid_;
    bool multi_;
    // The next free grid row. Where two widgets share a row, it goes up with the second one.
    int row_ = 0;
    // The open row of buttons, null between runs. The grid owns the layout once it is added.
    QHBoxLayout* buttons_ = nullptr;
};

}  // namespace

// The order of the steps counts. The tabs are added before currentChanged is connected, as adding
// the first one emits it and would run SelectTab half way through. The size is taken last, when
// the layouts are filled.
OptionsWindow::OptionsWindow(Form& model, TabStrip& strip, const char* caption, int widthTwips,
                             const PageColumns& columns, QWidget* parent)
    : QDialog(parent), model_(model), strip_(strip), binder_(std::make_unique<FormBinder>(model)) {
    setObjectName(ToQString(model.Name()));
    setWindowTitle(caption);
    setModal(true);

    tabs_ = new QTabBar;
    tabs_->setObjectName("tbsOptions");
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    // Every tab stays in sight: the window widens rather than scroll the strip.
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideNone);
    for (const OptionsTab& tab : strip_.tabs) tabs_->addTab(TabText(tab.caption));
    stack_ = new QStackedWidget;
    stack_->setObjectName("picOptionsPages");
    for (const OptionsTab& tab : strip_.tabs) {
        // Tabs may share a page. It is built once, since a second build would try to give the same
        // page widget another layout.
        if (pageWidgets_.count(tab.page)) continue;
        // A page without an entry gets an empty plan, which BuildPage takes as one column of all
        // its frames.
        auto it = columns.find(tab.page);
        QWidget* page = BuildPage(tab.page, it == columns.end() ? std::vector<std::vector<std::string>>{} : it->second);
        pageWidgets_[tab.page] = page;
        stack_->addWidget(page);
    }
    auto* frame = new QFrame;
    frame->setObjectName("tabFrame");
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* frameLayout = new QVBoxLayout(frame);
    // Pages sit 210 twips from the window's left edge.
    const int outer = TwipsToPixels(this, 120);
    // Taken as a difference of pixels, so that both margins together give exactly the converted
    // 210 twips. At 15 twips a pixel, outer is 8 and inner 14 - 8 = 6.
    const int inner = TwipsToPixels(this, 210) - outer;
    frameLayout->setContentsMargins(inner, inner, inner, inner);
    frameLayout->addWidget(stack_);

    // Boxes outside the pages (frmOptions' file details) stand in a row above the buttons.
    auto* loose = new QHBoxLayout;
    for (Control* control : model.Controls()) {
        if (!control->Container().empty() || control->Kind() == ControlKind::Page) continue;
        QWidget* widget = binder_->Placed(*control, kWrapFrom);
        if (IsDialogButton(control->Name())) continue;
        loose->addWidget(widget);
    }
    loose->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (const char* name : {"cmdOK", "cmdCancel", "cmdApply", "cmdMakeDefaults"}) buttons->addWidget(binder_->Placed(name));
    static_cast<QPushButton*>(binder_->Widget("cmdOK"))->setDefault(true);
    // When Apply gives false the window stays open with its contents, so the user can correct
    // them.
    binder_->Intercept("cmdOK", [this] {
        if (Apply()) {
            cancelled_ = false;
            accept();
        }
    });
    binder_->Intercept("cmdApply", [this] { Apply(); });
    binder_->Intercept("cmdCancel", [this] { reject(); });
    // The reset is handed a callback that reloads this window's own model, so it need not know
    // which dialog asked for it.
    binder_->Intercept("cmdMakeDefaults", [this] { ResetAllOptions([this] { LoadSettings(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(outer, outer, outer, outer);
    layout->setSpacing(0);
    layout->addWidget(tabs_);
    layout->addWidget(frame, 1);
    layout->addSpacing(TwipsToPixels(this, 90));
    // The stretch counts as one item, so more than 1 means that a control was added. A row that
    // goes unused has no parent to free it and is deleted here.
    if (loose->count() > 1) {
        layout->addLayout(loose);
        layout->addSpacing(TwipsToPixels(this, 60));
    } else {
        delete loose;
    }
    layout->addLayout(buttons);

    binder_->Refresh();
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        // ShowSelectedPage reads strip_.selected and not the index of the tab bar, so the model
        // has to take the change first.
        SelectTab(model_, strip_, index);
        ShowSelectedPage();
    });
    {
        // The selection comes from the model here, so it must not go back to it through SelectTab
        // as if the user had changed tabs. With the signal blocked, the page has to be shown by
        // the call below.
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(strip_.selected);
    }
    ShowSelectedPage();

    // The designed width; the height takes the tallest page.
    int pageHeight = 0;
    for (const auto& [index, page] : pageWidgets_) pageHeight = std::max(pageHeight, page->sizeHint().height());
    stack_->setMinimumHeight(pageHeight);
    // The designed width, unless the font of this screen needs more for the controls.
    const int width = std::max(TwipsToPixels(this, widthTwips), layout->minimumSize().width());
    // This fixes the width alone; the user can still make the window taller.
    setFixedWidth(width);
    resize(width, sizeHint().height());
    CentreOnScreen(*this);
}

// Stands here because unique_ptr needs the complete FormBinder to delete it, and the header just
// declares that class. The binder goes while the dialog's child widgets still exist, as QDialog
// deletes them later.
OptionsWindow::~OptionsWindow() { binder_.reset(); }

// Fills the binder's page widget with columns side by side, each a stack of frames pushed to the
// top by a stretch. With a plan given, a frame that the plan leaves out gets no place on the page.
QWidget* OptionsWindow::BuildPage(int page, const std::vector<std::vector<std::string>>& columns) {
    auto* widget = binder_->Widget("picOptions", page);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    std::vector<std::vector<std::string>> frames = columns;
    if (frames.empty()) {
        // One column of the page's frames in their order on the form.
        frames.emplace_back();
        for (Control* control : model_.Controls())
            if (control->Kind() == ControlKind::Frame && control->Container() == PageName(page))
                frames.back().push_back(control->Name());
    }
    for (const std::vector<std::string>& column : frames) {
        auto* stack = new QVBoxLayout;
        for (const std::string& frame : column) stack->addWidget(BuildFrame(frame));
        stack->addStretch(1);
        row->addLayout(stack, 1);
    }
    // Controls that sit on the page outside every frame.
    std::vector<Control*> loose;
    for (Control* control : model_.Controls())
        if (control->Container() == PageName(page) && control->Kind() != ControlKind::Frame) loose.push_back(control);
    if (!loose.empty()) {
        auto* grid = new QGridLayout;
        FrameRows(*binder_, grid, false).Add(loose);
        // There is a last column even on a page without frames, because an empty plan was given
        // one above. Its last item is the stretch, so inserting before that puts the loose
        // controls right under the frames.
        auto* last = static_cast<QVBoxLayout*>(row->itemAt(row->count() - 1)->layout());
        last->insertLayout(last->count() - 1, grid);
    }
    return widget;
}

// Lays out the controls whose container is this frame. Each column has its own FrameRows, so row
// numbers and prompted groups start afresh in it.
QWidget* OptionsWindow::BuildFrame(const std::string& frame) {
    auto* box = binder_->Widget(frame.c_str());
    std::vector<Control*> controls;
    for (Control* control : model_.Controls())
        if (control->Container() == frame) controls.push_back(control);
    const bool multi = model_.Name() == "multiOptions";
    // multiOptions' processing frame: one column per data type.
    std::vector<std::vector<Control*>> columns(1);
    for (Control* control : controls) {
        // A heading opens a new column unless the current one is still empty. With PXRD first, the
        // four headings give four columns; a control ahead of PXRD would take a column of its own
        // and make five.
        if (multi && kDataTypeHeads.count(control->Prompt()) && !columns.back().empty()) columns.emplace_back();
        columns.back().push_back(control);
    }
    // Four data-type columns are too wide side by side: they go two by two.
    auto* outer = new QGridLayout(box);
    // At least 1, as columns starts with one entry, so the divisions below hold. Of four columns,
    // number 2 goes to row 1, column 0 and number 3 to row 1, column 1.
    const int across = columns.size() > 2 ? 2 : static_cast<int>(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        auto* grid = new QGridLayout;
        FrameRows(*binder_, grid, multi).Add(columns[i]);
        // The stretch keeps a short column at the top when its neighbour is taller.
        auto* holder = new QVBoxLayout;
        holder->addLayout(grid);
        holder->addStretch(1);
        outer->addLayout(holder, static_cast<int>(i) / across, static_cast<int>(i) % across);
    }
    for (int c = 0; c < across; ++c) outer->setColumnStretch(c, 1);
    return box;
}

void OptionsWindow::ShowSelectedPage() {
    // A selection outside the tabs, such as -1, leaves the current page in view. Inside them it is
    // a position in the strip, and the tab found there gives the page number.
    if (strip_.selected < 0 || strip_.selected >= static_cast<int>(strip_.tabs.size())) return;
    auto it = pageWidgets_.find(strip_.tabs[static_cast<std::size_t>(strip_.selected)].page);
    if (it != pageWidgets_.end()) stack_->setCurrentWidget(it->second);
}

void OptionsWindow::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab with no other modifier: the next tab, the first after the last.
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        // The model moves first and the tab bar is set to match. With its signals on, the bar
        // would call SelectTab for a change already made.
        SelectNextTab(model_, strip_);
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(strip_.selected);
        ShowSelectedPage();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The Cancel button, Escape and the close box all come through here. cancelled_ outlasts exec(),
// so ShowOptionsDialog can still ask for it before the window goes.
void OptionsWindow::reject() {
    cancelled_ = true;
    Cancel();
    QDialog::reject();
}

// The empty plan gives each page one column of its frames in form order.
frmOptionsWindow::frmOptionsWindow(QWidget* parent)
    : OptionsWindow(frmOptionsInstance(), frmOptionsInstance().strip, "Options", 6260, {}, parent) {}

bool frmOptionsWindow::Apply() { return ApplyOptions(frmOptionsInstance()); }
// The other two windows need no Cancel of their own: dbOptions is dropped with its window, and
// ShowOptionsDialog unloads multiOptions.
void frmOptionsWindow::Cancel() { CancelOptions(frmOptionsInstance()); }
void frmOptionsWindow::LoadSettings() { frmOptionsInstance().LoadSettings(); }

namespace {

// The base constructor reads the strip and the controls, so the model is loaded before it is
// handed over.
std::unique_ptr<dbOptions> LoadedDbOptions() {
    auto model = std::make_unique<dbOptions>();
    model->Load();
    return model;
}

}  // namespace

dbOptionsWindow::dbOptionsWindow(QWidget* parent) : dbOptionsWindow(LoadedDbOptions(), parent) {}

// The base class is built first and keeps references to the model. Moving the pointer into
// options_ afterwards leaves the object where it is, so they still refer to it.
dbOptionsWindow::dbOptionsWindow(std::unique_ptr<dbOptions> model, QWidget* parent)
    : OptionsWindow(*model, model->strip, "Options", 6360, {}, parent), options_(std::move(model)) {}

bool dbOptionsWindow::Apply() { return ApplyOptions(*options_); }
void dbOptionsWindow::LoadSettings() { options_->LoadSettings(); }

// The keys are page numbers and not tab positions. Page 0 has Frame2 on the left and Frame13 above
// Frame16 on the right. A frame added to the form needs an entry here to be placed.
multiOptionsWindow::multiOptionsWindow(QWidget* parent)
    : OptionsWindow(multiOptionsInstance(), multiOptionsInstance().strip, "ZenTROV 2 Options", 11190,
                    {{0, {{"Frame2"}, {"Frame13", "Frame16"}}},
                     {1, {{"Frame12", "Frame11", "Frame1"}, {"Frame3", "Frame4"}}},
                     {2, {{"Frame8", "Frame6"}, {"Frame7"}}},
                     {3, {{"Frame5", "Frame18"}, {"Frame17", "Frame9"}}}},
                    parent) {}

bool multiOptionsWindow::Apply() { return ApplyOptions(multiOptionsInstance()); }
void multiOptionsWindow::LoadSettings() { multiOptionsInstance().LoadSettings(); }

void ShowOptionsDialog(OptionsDialogKind kind, QWidget* parent) {
    switch (kind) {
    case OptionsDialogKind::Database: {
        dbOptionsWindow window(parent);
        window.exec();
        break;
    }
    case OptionsDialogKind::Multi: {
        bool cancelled = false;
        {
            // The inner block ends the window before the model is unloaded, as the window and its
            // binder hold references to that model.
            multiOptionsWindow window(parent);
            window.exec();
            cancelled = window.cancelled();
        }
        // Cancel unloads it: the next command loads it again from the settings.
        if (cancelled) UnloadMultiOptions();
        break;
    }
    case OptionsDialogKind::Options: {
        frmOptionsWindow window(parent);
        window.exec();
        break;
    }
    }
}

// An empty result from OptionsCommand means that no dialog opens.
void RunOptionsCommand(QWidget* parent, bool automaticMenuVisible) {
    if (const std::optional<OptionsDialogKind> kind = OptionsCommand(automaticMenuVisible))
        ShowOptionsDialog(*kind, parent);
}

}  // namespace trov::app
