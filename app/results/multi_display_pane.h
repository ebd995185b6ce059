#pragma once
// multiDisplayPane, the results comparison window: the metric-scaling plots, principal-component
// plots or dendrograms of two to four data sets of one run in one view, the plots coloured by
// each data set's own dendrogram groups. Each comparison opens a window of its own, without
// owner. It counts among the open detached views while it shows a view.

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;

namespace trov::app {

class multiDisplayPane : public QWidget {
    Q_OBJECT
public:
    multiDisplayPane();
    ~multiDisplayPane() override;

    QLabel* Label1;
    QComboBox* cmbDisplayType;
    QFrame* frmDisplay;

    std::array<std::string, 6> mComparisonFolders{};
    std::int16_t mComparisonSetCount = 0;
    std::vector<std::string> mComparisonSetNames;
    std::string mComparisonDataFile;
    std::array<std::string, 6> mComparisonFiles{};
    std::int32_t mComparisonWindow = 0;
    // The run's pattern count the pseudo-pie conversion is given.
    std::int16_t runPatternCount = 0;

    void setDataSources(std::int16_t count, const std::array<std::string, 6>& folders, const std::string& title);
    void cmbDisplayType_Click();
    void LoadComparisonView();
    void MakeColouredComparisonData(const std::string& folder, const std::string& kind, const std::string& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Unload();
    bool counted_ = false;
    bool unloaded_ = false;
};

}  // namespace trov::app
