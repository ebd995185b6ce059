// The 6-D plot's settings row and its plot file, shared by the results windows.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "app/core/regional_format.h"
#include "app/core/sample_info.h"
#include "app/results/core/group_listing.h"
#include "app/results/core/six_d_plot.h"
#include "app/results/handler_step.h"
#include "app/results/results_window_base.h"
#include "platform/prompter.h"

namespace trov::app {

namespace {

template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace

void ResultsWindowBase::Build6DSettings(QWidget* page) {
    Label1 = Named(new QLabel("Plot:", page), "Label1");
    Option1[0] = Named(new QRadioButton("MMDS", page), "Option1_0");
    Option1[1] = Named(new QRadioButton("PCA   with", page), "Option1_1");
    Option1[0]->setChecked(true);
    static const char* const checkNames[] = {"Check1_0", "Check1_1", "Check1_2"};
    static const char* const checkCaptions[] = {"Ball Size as", "Ball Colour as", "Ball Shape as"};
    static const char* const settingNames[] = {"cmbSetting_0", "cmbSetting_1", "cmbSetting_2"};
    for (std::size_t i = 0; i < 3; ++i) {
        Check1[i] = Named(new QCheckBox(checkCaptions[i], page), checkNames[i]);
        cmbSetting[i] = Named(new QComboBox(page), settingNames[i]);
        // The click handler takes an int and must know which box was clicked, so each lambda keeps
        // its own copy of the index; the loop variable is gone by the time a click arrives.
        const int index = static_cast<int>(i);
        connect(Check1[i], &QCheckBox::clicked, this, [this, index] { Check1_Click(index); });
    }
    cmd6DSettings = Named(new QPushButton("Apply", page), "cmd6DSettings");
    connect(cmd6DSettings, &QPushButton::clicked, this, [this] { cmd6DSettings_Click(); });
}

void ResultsWindowBase::Place6DSettings() {
    // One row above the plot; each list sits right of its box, each control as wide as its text.
    auto place = [this](QWidget* w, int& x, int top, int twips, int height) {
        // The Px size is a minimum: when the text needs more, sizeHint wins and, as x advances by
        // the final width, the controls to the right move along instead of overlapping. With 100
        // px planned and 130 px needed, x grows by 130.
        const int width = std::max(Px(twips), w->sizeHint().width());
        w->setGeometry(x, Px(top), width, Px(height));
        x += width;
    };
    int x = Px(120);
    place(Label1, x, 60, 600, 330);
    place(Option1[0], x, 60, 1000, 330);
    place(Option1[1], x, 60, 1300, 330);
    x += Px(100);
    for (std::size_t i = 0; i < 3; ++i) {
        place(Check1[i], x, 60, 1500, 330);
        place(cmbSetting[i], x, 60, 1900, 330);
        x += Px(100);
    }
    place(cmd6DSettings, x, 30, 1000, 390);
}

void ResultsWindowBase::Fill6DSettingLists() {
    std::vector<SettingField> fields;
    const int last = SampleInfoFieldCount();
    // The upper bound is inclusive: a count of 4 takes entries 0 to 4, five in all, unless
    // kSampleInfoMaxFields stops the loop earlier.
    for (int i = 0; i <= last && i < kSampleInfoMaxFields; ++i)
        fields.push_back({SampleInfoFields()[static_cast<std::size_t>(i)].name,
                          SampleInfoFields()[static_cast<std::size_t>(i)].isNumber});
    const SixDSettingLists lists = trov::app::Fill6DSettingLists(fields);
    for (std::size_t k = 0; k < 3; ++k) {
        cmbSetting[k]->clear();
        for (const std::string& entry : lists.lists[k]) cmbSetting[k]->addItem(QString::fromStdString(entry));
    }
    // Lists and map come from the same call and must be replaced together, because
    // mnuCust3DPlot_Click turns a list position into a field index through this map.
    SettingFieldMap = lists.map;
}

void ResultsWindowBase::Show6DPage() {
    Step([this] { Fill6DSettingLists(); });
    for (std::size_t k = 0; k < 3; ++k) {
        // An entry the lists no longer hold leaves the list without a choice.
        const int entry = m6DSettings[k] < cmbSetting[k]->count() ? m6DSettings[k] : -1;
        // Needed even for position 0 or -1: refilling an emptied QComboBox makes its first entry
        // current, so the remembered choice has to be set again.
        cmbSetting[k]->setCurrentIndex(entry);
    }
    show6DView();
}

void ResultsWindowBase::Check1_Click(int index) {
    if (index < 0 || index >= static_cast<int>(Check1.size())) return;
    cmbSetting[static_cast<std::size_t>(index)]->setEnabled(Check1[static_cast<std::size_t>(index)]->isChecked());
}

void ResultsWindowBase::cmd6DSettings_Click() {
    // Tested first, so a refused combination leaves the plot file, the remembered positions and
    // the tab as they were.
    if (SixDSameSizeAndColour(Check1[0]->isChecked(), Check1[1]->isChecked(), cmbSetting[0]->currentIndex(),
                              cmbSetting[1]->currentIndex())) {
        MsgBox(kSixDSameProperty);
        return;
    }
    Step([this] {
        if (QAction* customise = Menu("mnuCust3DPlot")) customise->trigger();
        else mnuCust3DPlot_Click();
    });
    // Show6DPage empties the lists and restores the choices from m6DSettings, so the positions are
    // stored before the tab is shown again; without this the lists would return to the previous
    // choices.
    for (std::size_t k = 0; k < 3; ++k) m6DSettings[k] = static_cast<std::int16_t>(cmbSetting[k]->currentIndex());
    Step([this] { ShowCurrentTab(); });
}

void ResultsWindowBase::mnuCust3DPlot_Click() {
    Record("mnuCust3DPlot_Click");
    SixDPlotRequest request;
    request.folder = fileloc_trov;
    request.patterns = mNumPatterns;
    request.pca = !Option1[0]->isChecked();
    request.size = Check1[0]->isChecked();
    request.colour = Check1[1]->isChecked();
    request.shape = Check1[2]->isChecked();
    // Translates a list position into a sample field index, with -1 for no choice or a position
    // past the end of the map. With a map of {0, 2, 5}, position 1 gives 2 and position 3 gives
    // -1.
    auto field = [this](std::size_t list) {
        const int position = cmbSetting[list]->currentIndex();
        const std::vector<int>& map = SettingFieldMap[list];
        return position >= 0 && static_cast<std::size_t>(position) < map.size() ? map[static_cast<std::size_t>(position)]
                                                                                : -1;
    };
    request.sizeField = field(0);
    request.colourField = field(1);
    request.shapeField = field(2);
    const int colourPosition = cmbSetting[1]->currentIndex();
    // Dendrogram colours are the colour list's last entry: with 5 entries, position 4. The test
    // for >= 0 matters for an empty list, where no choice (-1) would equal count() - 1.
    request.dendrogramColours = colourPosition >= 0 && colourPosition == cmbSetting[1]->count() - 1;
    request.decimalSeparator = RegionalDecimalSeparator();
    request.quietShapes = sixDQuietShapes;
    m6DFromMMDS = !request.pca;
    const SixDPlotOutcome outcome = WriteSixDPlotFile(request, SampleInfoFields(), SampleInfoTable());
    if (outcome.shapeWarning) MsgBox(kSixDShapeWarning);
    if (!outcome.written) {
        MsgBox(kSixDFailedMessage);
        return;
    }
    // Set only once the file is written; the failure path returns before it and leaves the flag as
    // it was.
    m6DPlotReady = true;
}

}  // namespace trov::app
