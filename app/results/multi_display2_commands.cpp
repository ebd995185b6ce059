// The multi-set window's thumbnail picks, its commands on its data sets (the data-set list,
// the comparison) and Copy; its commands on the shown pattern are the results windows' shared
// ones. The comparison is chosen in app/results/core (sample_commands).
#include <QAbstractItemView>
#include <QPushButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QTreeWidget>

#include <filesystem>
#include <stdexcept>

#include "app/core/helpers.h"
#include "app/core/settings.h"
#include "app/core_gui/grid_copy.h"
#include "app/results/core/results_layout.h"
#include "app/results/core/sample_commands.h"
#include "app/results/handler_step.h"
#include "app/results/multi_display2.h"
#include "app/results/multi_display_pane.h"
#include "app/results/core/results_files.h"
#include "app/results/thumb_viewer.h"
#include "app/runs/qt/pattern_view_library.h"
#include "app/runs/amorphous_check.h"
#include "platform/prompter.h"

namespace trov::app {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- the sample panel

void multiDisplay2::ImageThumbnailCP1_Pick(int /*number*/, int /*second*/) {
    ImageThumbnailCP1->viewport()->update();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ShowThumbnailSelection();
}

void multiDisplay2::ShowThumbnailSelection() {
    const std::size_t n = static_cast<std::size_t>(mNumPatterns > 0 ? mNumPatterns : 0);
    std::vector<std::int32_t> flags(n + 1, 0);
    mPatternSelected.assign(n + 1, 0);
    int count = 0;
    std::int32_t chosen = 0;
    const QItemSelectionModel* selection = ImageThumbnailCP1->selectionModel();
    for (int k = 0; k < thumbnailModel->rowCount(); ++k) {
        const QModelIndex index = thumbnailModel->index(k, 0);
        if (!selection || !selection->isSelected(index)) continue;
        // A picture stands for the record whose file name it carries ("s1.raw.jpg": "s1.raw"),
        // whatever its place in the strip.
        QString path = index.data(Qt::UserRole).toString();
        if (path.isEmpty()) path = index.data(Qt::DisplayRole).toString();
        const std::int32_t record = mSampleDB->ItemIndex(ThumbnailRecordName(path.toStdString()));
        if (record < 1 || static_cast<std::size_t>(record) > n || flags[static_cast<std::size_t>(record)]) continue;
        flags[static_cast<std::size_t>(record)] = 1;
        mPatternSelected[static_cast<std::size_t>(record)] = 1;
        chosen = record;
        ++count;
    }
    if (count == 0) return;
    if (count == 1) {
        Step([&] { UpdatePatternInformation(chosen, 0); });
        Step([&] { FillGraph(chosen, 0, 0); });
        return;
    }
    Step([&] {
        frmNewGraph->setGeometry(Px(120), frmNewGraph->y(), std::max(0, frmPatInfo->width() - Px(240)), frmNewGraph->height());
    });
    if (mPatternWindow != 0) Step([this] { viewCalls->Resize(mPatternWindow); });
    Step([&] { showMultipleGraphs(flags); });
}

void multiDisplay2::mnuShowThumbs_Click() {
    // The viewer reads this window's run, whatever run is current by now.
    auto* viewer = new thumbViewer(ResultWindowLibrary(), run_->outputFolder(), run_->description().sampleDatabase[0]);
    viewer->show();
}

// ---------------------------------------------------------------- the data sets

void multiDisplay2::lstDatasets_ItemClick(QTreeWidgetItem* item) {
    if (!item || item->text(0) == "None") return;
    Step([this] { destroyAllViews(); });
    bool switchOnly = true, reserved = false;
    setDataSources(static_cast<std::int16_t>(item->data(0, Qt::UserRole).toInt()), windowNumber, switchOnly, reserved);
    Step([this] { TabStrip1_Click(); });
}

void multiDisplay2::mnuCompare_Click() {
    try {
        std::vector<int> ticked;
        for (int i = 0; i < lstDatasets->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = lstDatasets->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked) ticked.push_back(item->data(0, Qt::UserRole).toInt());
        }
        const ComparisonChoice choice = ChooseComparison(ticked, run_->description());
        if (!choice.open) {
            MsgBox(choice.message);
            return;
        }
        // Every comparison has a window of its own; earlier ones stay as they were.
        auto* pane = new multiDisplayPane;
        pane->runPatternCount = run_->description().samplesPerSet;
        pane->show();
        pane->setDataSources(choice.count, choice.folders, choice.caption);
        pane->raise();
    } catch (...) {
    }
}

// ---------------------------------------------------------------- copy

void multiDisplay2::mnuCopy_Click() {
    try {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        QWidget* focus = QApplication::focusWidget();
        // The control that had the focus in this window when another window is active.
        if (!focus || !isAncestorOf(focus)) focus = focusWidget();
        if (!focus) return;
        if (auto* grid = qobject_cast<QTableView*>(focus)) {
            CopyGridToClipboard(*grid, false);
            return;
        }
        QString text;
        if (auto* edit = qobject_cast<QTextEdit*>(focus)) text = edit->textCursor().selectedText();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) text = plain->textCursor().selectedText();
        else if (auto* line = qobject_cast<QLineEdit*>(focus)) text = line->selectedText();
        // A selection across lines holds paragraph separators; the clipboard takes line breaks.
        text.replace(QChar::ParagraphSeparator, '\n');
        clipboard->setText(text);
    } catch (...) {
    }
}

}  // namespace trov::app
