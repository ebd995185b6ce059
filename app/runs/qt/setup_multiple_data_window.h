#pragma once
// The window of the multi-dataset set-up: a view over setupMultipleData. Its size follows the
// model's layout (twips at the screen's resolution); with "Single Dataset" only data set A's
// column is in view. Enter is OK, Escape and the close box are Cancel.

#include <QDialog>

#include <memory>
#include <vector>

#include "app/runs/setup_multiple_data.h"

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace trov::app {

class FormBinder;

class SetupMultipleDataWindow : public QDialog {
public:
    SetupMultipleDataWindow(setupMultipleData& model, QWidget* parent = nullptr);
    ~SetupMultipleDataWindow() override;

    // Sizes the window and shows the columns of the model's layout.
    void Arrange();

protected:
    void reject() override;
    void accept() override;

private:
    setupMultipleData& model_;
    std::unique_ptr<FormBinder> binder_;
    std::vector<QWidget*> laterColumns_;
    std::vector<QWidget*> frames_;
    // A data set's location controls, placed anew when the layout changes.
    struct Column {
        QGridLayout* grid = nullptr;
        QLabel* data = nullptr;
        QWidget* browseData = nullptr;
        QWidget* getDatabase = nullptr;
        QWidget* useKnown = nullptr;
        QLabel* known = nullptr;
        QWidget* browseKnown = nullptr;
        QWidget* none = nullptr;
    };
    std::vector<Column> columns_;
    QGridLayout* runChoice_ = nullptr;
    QVBoxLayout* left_ = nullptr;
    QVBoxLayout* right_ = nullptr;
    std::vector<QWidget*> movable_;
};

}  // namespace trov::app
