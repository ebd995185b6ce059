/*
 * Builds the selection dialog and keeps its two pictures of the same atoms, sketch and list, in
 * step with the model. Clicks in either one end in AtomPicked, which lets the model toggle the
 * atoms and then refreshes the changed rows and the pane. The pane reads the model's atoms through
 * a pointer, while the list holds its own icons and must be updated row by row. The caller's
 * output table is handed to the model when OK is pressed.
 */
#include "fragment/qt/select_dialog.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "fragment/qt/atom_ticks.h"
#include "fragment/qt/front_app.h"

namespace trov::fragment {

SelectDialog::SelectDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("SelectDialog");
    setWindowTitle("dTROV");
    auto* group = new QGroupBox("Select atoms to include in calculation:", this);
    pane_ = new GraphPane(group);
    // The tests look the controls up by these object names, so a renamed control is no longer
    // found.
    pane_->setObjectName("id1010");
    pane_->setMinimumSize(320, 320);
    list_ = new QTreeWidget(group);
    list_->setObjectName("id1024");
    list_->setRootIsDecorated(false);
    list_->setColumnCount(1);
    list_->setHeaderLabels({"Atoms"});
    list_->setIconSize(QSize(8, 14));
    // Mouse events of an item view arrive at its viewport, so the filter is installed there and
    // not on the list itself.
    list_->viewport()->installEventFilter(this);
    auto* inner = new QHBoxLayout(group);
    inner->addWidget(pane_, 1);
    inner->addWidget(list_);

    auto* selectAll = new QPushButton("Select All", this);
    selectAll->setObjectName("id1025");
    auto* deselectAll = new QPushButton("Deselect All", this);
    deselectAll->setObjectName("id1026");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("id1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("id2");
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {selectAll, deselectAll}) buttons->addWidget(b);
    buttons->addStretch(1);
    for (QPushButton* b : {ok, cancel}) buttons->addWidget(b);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    connect(selectAll, &QPushButton::clicked, this, [this] { SetAll(1); });
    connect(deselectAll, &QPushButton::clicked, this, [this] { SetAll(0); });
    connect(ok, &QPushButton::clicked, this, &SelectDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SelectDialog::reject);
}

bool SelectDialog::SetUp(const std::string& layoutFile, int pairCount,
                         const std::vector<std::array<std::int32_t, 2>>& pairs, std::vector<std::int32_t>* output) {
    output_ = output;
    const bool read = model_.SetUp(layoutFile, pairCount, pairs);
    // Pane and list are filled even when the read failed, so both show what the model now holds
    // and nothing from an earlier set-up.
    pane_->SetData(this, static_cast<int>(model_.atoms().size()), &model_.atoms(), model_.bounds());
    FillList();
    return read;
}

void SelectDialog::FillList() {
    list_->clear();
    for (const AtomLayout& atom : model_.atoms()) {
        auto* item = new QTreeWidgetItem(list_, {QString::fromStdString(atom.label)});
        item->setIcon(0, TickIcon(atom.chosen ? TickImage::Blue : TickImage::Empty));
    }
    // The column is sized for a sample label plus 15 pixels and the icon: a text 30 wide gives 30
    // + 15 + 8 = 53.
    list_->setColumnWidth(0, list_->fontMetrics().horizontalAdvance("Cu20") + 15 + list_->iconSize().width());
    list_->setFixedWidth(list_->columnWidth(0) + 2 * list_->frameWidth() + 24);
}

void SelectDialog::UpdateRow(int atom) {
    QTreeWidgetItem* item = list_->topLevelItem(atom);
    // topLevelItem gives null for an index outside the list.
    if (!item) return;
    item->setIcon(0, TickIcon(model_.atoms()[static_cast<std::size_t>(atom)].chosen ? TickImage::Blue : TickImage::Empty));
}

void SelectDialog::AtomPicked(int index) {
    std::vector<int> toggled;
    // An index of -1 comes from a click on empty space; when the model refuses a pick, nothing is
    // redrawn.
    if (!model_.AtomPicked(index, &toggled)) {
        FrontApp().Beep();
        return;
    }
    if (QTreeWidgetItem* item = list_->topLevelItem(index)) {
        list_->setCurrentItem(item);
        list_->scrollToItem(item);
    }
    // One pick can change several atoms, since symmetry partners toggle together, so the model
    // lists the rows to refresh.
    for (int atom : toggled) UpdateRow(atom);
    pane_->update();
}

void SelectDialog::SetAll(int chosen) {
    model_.SetAll(chosen);
    for (int i = 0; i < static_cast<int>(model_.atoms().size()); ++i) UpdateRow(i);
    pane_->update();
}

bool SelectDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex index = list_->indexAt(mouse->position().toPoint());
            // The list has one top-level row per atom in the model's order, so the row number is
            // the atom index.
            AtomPicked(index.isValid() ? index.row() : -1);
        }
    }
    // The event still goes on to the base class, so handling the click here does not by itself
    // take it from the list.
    return QDialog::eventFilter(watched, event);
}

void SelectDialog::accept() {
    std::vector<std::int32_t> scratch;
    // The model has the last word: when it refuses, the base accept is not called and the dialog
    // stays open.
    if (model_.Accept(output_ ? *output_ : scratch)) QDialog::accept();
}

}  // namespace trov::fragment
