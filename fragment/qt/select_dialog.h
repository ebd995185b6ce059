#pragma once
// The modal dialog in which the user ticks the 3 to 20 atoms of the search fragment that the next
// calculation uses, in the sketch or in the list. The work is SelectDialogModel's.

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fragment/qt/graph_pane.h"
#include "fragment/select_dialog_model.h"

class QTreeWidget;

namespace trov::fragment {

class SelectDialog : public QDialog, public PaneOwner {
public:
    explicit SelectDialog(QWidget* parent = nullptr);

    // Reads the layout file and takes the output table, written on OK. False when no atom was read.
    bool SetUp(const std::string& layoutFile, int pairCount, const std::vector<std::array<std::int32_t, 2>>& pairs,
               std::vector<std::int32_t>* output);

    void AtomPicked(int index) override;
    int ShowHighlights() override { return 1; }
    void accept() override;

    SelectDialogModel& model() { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void UpdateRow(int atom);
    void SetAll(int chosen);

    SelectDialogModel model_;
    std::vector<std::int32_t>* output_ = nullptr;
    GraphPane* pane_ = nullptr;
    QTreeWidget* list_ = nullptr;
};

}  // namespace trov::fragment
