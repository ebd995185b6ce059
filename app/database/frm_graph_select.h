#pragma once
// frmGraphSelect ("Mask Regions"): the modeless window in which the user drags an x region of
// the selected record's pattern and blanks it (processed intensities set to 0) in that record or
// in every record of the database, or undoes every mask by re-processing. The window keeps the
// selected record's name, so that it still reaches its record after the database window removed
// others; every command writes the records back at once.

#include <QWidget>

#include <memory>
#include <string>

#include "app/core/data_archive.h"
#include "app/core/pattern.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trov::graph {
class Graph;
}

namespace trov::app {

class frmGraphSelect : public QWidget {
    Q_OBJECT
public:
    explicit frmGraphSelect(QWidget* parent = nullptr);
    ~frmGraphSelect() override;

    // Takes the database and the selected record (1-based index), shows its pattern and its
    // range in display units.
    void setDataSources(std::shared_ptr<DataArchive>& database, short& index);

    // Public values.
    std::shared_ptr<DataArchive> mDB;
    std::unique_ptr<Pattern> mSample;  // the selected record as read; null when it cannot be read
    short selectedPat = 0;             // the record's index when it was handed over
    std::string selectedName;          // the record's name, by which the commands find it

    void cmdApply_Click();
    void cmdReset_Click();
    void Command1_Click();
    void Graph1_Drag(short button, short shift, float x, float y, float xend, float yend);

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* txtMinRange;
    QLabel* Label3;
    QLineEdit* txtMaxRange;
    QCheckBox* chkApplyAll;
    QPushButton* cmdApply;
    QPushButton* cmdReset;
    QPushButton* Command1;
    graph::Graph* Graph1;

private:
    void ShowSelectedPattern();
    // Reads the selected record again after a command.
    void ReadSample();
    // Runs a command over the records with the hourglass and the commands disabled.
    template <class Work> void RecordCommand(Work work);

    bool busy_ = false;
};

}  // namespace trov::app
