#pragma once
// The window of the multi-dataset set-up: a view over setupMultipleData. Its size follows the
// model's layout (twips at the screen's resolution); with "Single Dataset" only data set A's
// column is in view. Enter is OK, Escape and the close box are Cancel.

#include <QDialog>

#include <memory>
#include <vector>

#include "app/runs/setup_multiple_data.h"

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
};

}  // namespace trov::app
