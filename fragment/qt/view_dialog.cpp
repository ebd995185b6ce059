/*
 * Shows a fragment as a drawing beside a list of its parameters and keeps the two in step. SetUp
 * fills the model first, then gives the pane a pointer to the model's atoms and this dialog as its
 * owner. List clicks arrive through the event filter and atom clicks through AtomPicked; both
 * change the model's selection, and ShowState then copies it to the list and the pane. The model
 * therefore holds the selection, and the widgets only mirror it.
 */
#include "fragment/qt/view_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "fragment/qt/front_app.h"

namespace trov::fragment {

ViewDialog::ViewDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("ViewDialog");
    setWindowTitle("dTROV Fragment View");
    setModal(false);
    pane_ = new GraphPane(this);
    pane_->setObjectName("id1010");
    pane_->setMinimumSize(320, 320);
    list_ = new QTreeWidget(this);
    list_->setObjectName("id1008");
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setColumnCount(2);
    list_->setHeaderLabels({"Parameter", "Members"});
    FitColumns();
    // Mouse events over the rows go to the list's viewport, not to the list itself, so the filter
    // has to sit there.
    list_->viewport()->installEventFilter(this);
    showSelected_ = new QCheckBox("Show selected parameters", this);
    showSelected_->setObjectName("id1015");
    showSelected_->setChecked(true);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("id2");

    auto* right = new QVBoxLayout;
    right->addWidget(list_, 1);
    right->addWidget(showSelected_);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    closeRow->addWidget(close);
    right->addLayout(closeRow);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(pane_, 1);
    layout->addLayout(right);

    // Toggling only repaints; the selection stays in the model and shows again once the box is
    // ticked. The empty qOverload picks the update() without arguments.
    connect(showSelected_, &QCheckBox::toggled, pane_, qOverload<>(&QWidget::update));
    connect(close, &QPushButton::clicked, this, &ViewDialog::reject);
}

void ViewDialog::SetUp(const ViewFragment& fragment) {
    model_.SetUp(fragment);
    showSelected_->setChecked(true);
    pane_->SetData(this, static_cast<int>(model_.atoms().size()), &model_.atoms(), model_.bounds());
    list_->clear();
    // Row i must stay parameter i, since clicks and ShowState use the row number as the model's
    // index. Each item adds itself to the list, which then owns it.
    for (int i = 0; i < static_cast<int>(model_.parameters().size()); ++i)
        new QTreeWidgetItem(list_, {QString::fromStdString(model_.parameters()[static_cast<std::size_t>(i)].name),
                                    QString::fromStdString(model_.Members(i))});
    FitColumns();
}

void ViewDialog::FitColumns() {
    // At least the designed widths; wider where a parameter's text needs it, as the definitions
    // of a symmetry mapping ("a_2_1_3  2  1  3") do, so that no text is cut.
    const QFontMetrics metrics = list_->fontMetrics();
    int widths[2] = {metrics.horizontalAdvance("DIST1000"), metrics.horizontalAdvance("AT10 AT10 AT10")};
    for (int row = 0; row < list_->topLevelItemCount(); ++row)
        for (int column = 0; column < 2; ++column)
            widths[column] = std::max(widths[column], metrics.horizontalAdvance(list_->topLevelItem(row)->text(column)));
    for (int column = 0; column < 2; ++column) list_->setColumnWidth(column, widths[column] + 15);
    // Room for both frame edges and the vertical scroll bar is included, so the columns still fit
    // when a long list brings the bar up.
    list_->setMinimumWidth(list_->columnWidth(0) + list_->columnWidth(1) + 2 * list_->frameWidth() +
                           list_->verticalScrollBar()->sizeHint().width());
}

int ViewDialog::ShowHighlights() { return showSelected_->isChecked() ? 1 : 0; }

void ViewDialog::ShowState() {
    const int row = model_.selectedRow();
    // A negative row means nothing is selected and takes the other branch, which also resets the
    // current item because Qt keeps that apart from the selection.
    if (QTreeWidgetItem* item = row >= 0 ? list_->topLevelItem(row) : nullptr) {
        list_->setCurrentItem(item);
        list_->scrollToItem(item);
    } else {
        list_->clearSelection();
        list_->setCurrentItem(nullptr);
    }
    const auto atoms = model_.highlightAtoms();
    pane_->SetHighlight(model_.highlightType(), atoms[0], atoms[1], atoms[2]);
    pane_->update();
}

void ViewDialog::RowClicked(int row) {
    model_.RowClicked(row);
    ShowState();
}

void ViewDialog::AtomPicked(int index) {
    // When the model refuses the pick, the list and the drawing are left as they were.
    if (!model_.AtomPicked(index)) {
        FrontApp().Beep();
        return;
    }
    ShowState();
}

bool ViewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The event position is already in viewport coordinates, as indexAt expects. A click
            // below the last row gives an invalid index and is passed on as -1.
            const QModelIndex index = list_->indexAt(mouse->position().toPoint());
            RowClicked(index.isValid() ? index.row() : -1);
        }
    }
    // The event still goes on to the list; the filter adds to its handling and does not replace
    // it.
    return QDialog::eventFilter(watched, event);
}

}  // namespace trov::fragment
