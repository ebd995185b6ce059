#pragma once
// The modal dialog in which the user gives each atom of the search fragment its atom of a CIF or
// RES structure: a structure atom clicked in its list, then its search atom chosen from the
// pop-up menu or clicked in the sketch. The work is CifInDialogModel's.

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "fragment/cif_in_dialog_model.h"
#include "fragment/qt/graph_pane.h"

class QGroupBox;
class QMenu;
class QTreeWidget;

namespace trov::fragment {

// Command number of the pop-up entry of search atom 0; the others follow.
inline constexpr int kFirstSearchAtomCommand = 3210;

class CifInDialog : public QDialog, public PaneOwner {
public:
    explicit CifInDialog(QWidget* parent = nullptr);

    // False (after its message) when the structure has fewer atoms than the search fragment.
    bool SetUp(const std::string& titleName, const std::string& fragmentFile,
               const std::vector<std::string>& structureLabels, std::vector<std::int32_t>* mapping, int fileKind);

    void AtomPicked(int index) override;
    int ShowHighlights() override { return 0; }
    void accept() override;

    CifInDialogModel& model() { return model_; }
    QMenu* menu() const { return menu_; }
    // The pop-up's choice of a search atom (0-based).
    void ChooseSearchAtom(int searchAtom);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StructureAtomClicked(int row, QPoint globalPos);
    void ShowMapping(int searchAtom);
    void ClearAll();

    CifInDialogModel model_;
    QGroupBox* structureGroup_ = nullptr;
    QTreeWidget* structureList_ = nullptr;
    QTreeWidget* searchList_ = nullptr;
    GraphPane* pane_ = nullptr;
    QMenu* menu_ = nullptr;
};

}  // namespace trov::fragment
