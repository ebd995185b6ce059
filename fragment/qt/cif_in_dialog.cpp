/*
 * Builds the dialog once in the constructor and fills it in SetUp, which has to succeed before the
 * lists and the menu hold anything. Each assignment takes two steps: a click or key on a structure
 * atom stores it as the model's selection and opens the menu, then a menu entry or a sketch atom
 * leads to ChooseSearchAtom. The model holds the mapping; ShowMapping copies it back, one search
 * atom at a time, into the list's second column and the menu's ticks.
 */
#include "fragment/qt/cif_in_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "fragment/qt/front_app.h"

namespace trov::fragment {

namespace {

QTreeWidget* List(QWidget* parent, const char* name) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

}  // namespace

CifInDialog::CifInDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("CifInDialog");
    setWindowTitle("Map CIF atoms to search fragment atoms");
    auto* intro = new QLabel(
        "Please identify which atoms in the CIF correspond to atoms in the search fragment. Click on the CIF atoms "
        "and select the corresponding search fragment atom from the pop-up list.",
        this);
    intro->setWordWrap(true);

    structureGroup_ = new QGroupBox("CIF atoms", this);
    structureGroup_->setObjectName("id1031");
    structureList_ = List(structureGroup_, "id1027");
    structureList_->setHeaderHidden(true);
    structureList_->setColumnCount(1);
    structureList_->setFixedWidth(structureList_->fontMetrics().horizontalAdvance("WWWWWWW") + 40);
    // Both objects are watched because a Qt item view receives mouse events on its viewport but
    // key presses on the list itself.
    structureList_->viewport()->installEventFilter(this);
    structureList_->installEventFilter(this);
    (new QVBoxLayout(structureGroup_))->addWidget(structureList_);

    auto* searchGroup = new QGroupBox("Search fragment atoms", this);
    pane_ = new GraphPane(searchGroup);
    pane_->setObjectName("id1014");
    pane_->setMinimumSize(320, 300);
    searchList_ = List(searchGroup, "id1019");
    searchList_->setColumnCount(2);
    searchList_->setHeaderLabels({"Search Fragment", "CIF Atoms"});
    const QFontMetrics metrics = searchList_->fontMetrics();
    searchList_->setColumnWidth(0, metrics.horizontalAdvance("Search Fragment") + 15);
    searchList_->setColumnWidth(1, metrics.horizontalAdvance("CIF Atoms") + 15);
    searchList_->setFixedWidth(searchList_->columnWidth(0) + searchList_->columnWidth(1) +
                               2 * searchList_->frameWidth() + 20);
    auto* searchLayout = new QHBoxLayout(searchGroup);
    searchLayout->addWidget(pane_, 1);
    searchLayout->addWidget(searchList_);

    auto* note = new QLabel(
        "N.B. - If this structure ends up in a cluster by itself, use the fragment viewer to make sure you have "
        "assigned the atoms correctly.",
        this);
    note->setWordWrap(true);
    auto* clearAll = new QPushButton("Clear All", this);
    clearAll->setObjectName("id1030");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("id1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("id2");

    auto* groups = new QHBoxLayout;
    groups->addWidget(structureGroup_);
    groups->addWidget(searchGroup, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clearAll);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(groups, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);

    menu_ = new QMenu(this);
    menu_->setObjectName("searchAtomMenu");

    connect(clearAll, &QPushButton::clicked, this, &CifInDialog::ClearAll);
    // This reaches the override below, so OK closes the dialog only with the model's consent;
    // Cancel does not ask the model.
    connect(ok, &QPushButton::clicked, this, &CifInDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CifInDialog::reject);
}

bool CifInDialog::SetUp(const std::string& titleName, const std::string& fragmentFile,
                        const std::vector<std::string>& structureLabels, std::vector<std::int32_t>* mapping,
                        int fileKind) {
    // The model goes first: when it refuses, the title, lists and menu keep what they had, and all
    // that follows reads from the model.
    if (!model_.SetUp(titleName, fragmentFile, structureLabels, mapping, fileKind)) return false;
    const QString kind = QString::fromStdString(model_.Kind());
    setWindowTitle(QString::fromStdString(model_.WindowTitle()));
    structureGroup_->setTitle(kind + " Atoms");
    searchList_->setHeaderLabels({"Search Fragment", kind + " Atoms"});
    pane_->SetData(this, static_cast<int>(model_.atoms().size()), &model_.atoms(), model_.bounds());

    structureList_->clear();
    for (const std::string& label : model_.labels()) new QTreeWidgetItem(structureList_, {QString::fromStdString(label)});
    searchList_->clear();
    // Clearing also deletes the entries the menu owns, and their connections with them, so a
    // second SetUp does not leave old choices behind.
    menu_->clear();
    QAction* title = menu_->addAction("Search fragment atom:");
    title->setEnabled(false);
    menu_->addSeparator();
    for (int i = 0; i < model_.searchCount(); ++i) {
        const QString name = QString::fromStdString(model_.SearchName(i));
        new QTreeWidgetItem(searchList_, {name, QString::fromStdString(model_.MappedLabel(i))});
        QAction* entry = menu_->addAction(name);
        entry->setObjectName(QString("id%1").arg(kFirstSearchAtomCommand + i));
        // The number lets ShowMapping find the entry again: search atom 2 carries 3212. The
        // heading and the separator carry no data, which reads as 0 and matches no search atom.
        entry->setData(kFirstSearchAtomCommand + i);
        entry->setCheckable(true);
        entry->setChecked(model_.Mapped(i) != 0);
        // The index is captured by value, since i is gone by the time the entry is triggered.
        connect(entry, &QAction::triggered, this, [this, i] { ChooseSearchAtom(i); });
    }
    return true;
}

// Brings one search atom's row and menu entry in line with the model. setChecked does not emit
// triggered, so setting the tick here cannot start another assignment.
void CifInDialog::ShowMapping(int searchAtom) {
    if (QTreeWidgetItem* item = searchList_->topLevelItem(searchAtom))
        item->setText(1, QString::fromStdString(model_.MappedLabel(searchAtom)));
    const QList<QAction*> actions = menu_->actions();
    for (QAction* action : actions)
        if (action->data().toInt() == kFirstSearchAtomCommand + searchAtom) action->setChecked(model_.Mapped(searchAtom) != 0);
}

void CifInDialog::ChooseSearchAtom(int searchAtom) {
    // Stays -1 unless Assign names another search atom whose display must change too: with lost =
    // 1 and search atom 3 chosen, rows 1 and 3 are both rewritten.
    int lost = -1;
    if (!model_.Assign(searchAtom, &lost)) {
        FrontApp().Beep();
        // Qt has already toggled the checkable entry when triggered arrives, so a refused choice
        // must have its tick set back from the model.
        ShowMapping(searchAtom);  // the menu's own tick undone
        return;
    }
    if (lost >= 0) ShowMapping(lost);
    ShowMapping(searchAtom);
    if (QTreeWidgetItem* item = searchList_->topLevelItem(searchAtom)) searchList_->setCurrentItem(item);
    // Only the highlight goes; the current index stays, so the keyboard can go on from the same
    // structure atom.
    structureList_->clearSelection();
    pane_->update();
}

void CifInDialog::AtomPicked(int index) {
    // Structure atoms are numbered from 1 in the model, so 0 means that none has been selected yet
    // and the sketch atom has nothing to receive.
    if (index < 0 || model_.selected() == 0) {
        FrontApp().Beep();
        return;
    }
    ChooseSearchAtom(index);
}

void CifInDialog::StructureAtomClicked(int row, QPoint globalPos) {
    if (row < 0) return;
    model_.SelectStructureAtom(row + 1);
    // popup returns at once; the choice arrives later through the entry's triggered signal. The
    // menu opens 100 pixels below the given point.
    menu_->popup(globalPos + QPoint(0, 100));
}

void CifInDialog::ClearAll() {
    model_.ClearAll();
    // Every row is rewritten because any of them may have held an assignment.
    for (int i = 0; i < model_.searchCount(); ++i) ShowMapping(i);
    pane_->update();
}

bool CifInDialog::eventFilter(QObject* watched, QEvent* event) {
    // From the keyboard: Return or Space on the current structure atom opens the list of search
    // atoms beside it, as a click does (Return would otherwise press OK on an unfinished map).
    if (watched == structureList_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex index = structureList_->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && index.isValid()) {
            const QRect item = structureList_->visualRect(index);
            // Taking off 100 cancels what StructureAtomClicked adds: a row whose lower edge is at
            // y = 340 passes 240, and the menu opens at 340.
            StructureAtomClicked(index.row(), structureList_->viewport()->mapToGlobal(item.bottomLeft()) - QPoint(0, 100));
            return true;
        }
    }
    if (watched == structureList_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QModelIndex index = structureList_->indexAt(mouse->position().toPoint());
            // A release on empty space gives row -1, which opens no menu. The event is not
            // consumed, so the list still handles the click itself.
            StructureAtomClicked(index.isValid() ? index.row() : -1, mouse->globalPosition().toPoint());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CifInDialog::accept() {
    // When the model refuses, the dialog stays open with the assignments on screen.
    if (model_.Accept()) QDialog::accept();
}

}  // namespace trov::fragment
