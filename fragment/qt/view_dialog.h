#pragma once
// The modeless "dTROV Fragment View": a search fragment's sketch and its geometric parameters.
// A parameter chosen in the list is highlighted in the sketch; atoms clicked in the sketch pick a
// distance or angle and select its row. The work is ViewDialogModel's.

#include <QDialog>

#include "fragment/frame.h"
#include "fragment/qt/graph_pane.h"
#include "fragment/view_dialog_model.h"

class QCheckBox;
class QTreeWidget;

namespace trov::fragment {

class ViewDialog : public QDialog, public PaneOwner {
public:
    explicit ViewDialog(QWidget* parent = nullptr);

    // Shows the fragment in place of the one shown before.
    void SetUp(const ViewFragment& fragment);

    void AtomPicked(int index) override;
    int ShowHighlights() override;

    ViewDialogModel& model() { return model_; }
    GraphPane* pane() const { return pane_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RowClicked(int row);
    void ShowState();
    // Widens the list's columns to their texts.
    void FitColumns();

    ViewDialogModel model_;
    GraphPane* pane_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QCheckBox* showSelected_ = nullptr;
};

}  // namespace trov::fragment
