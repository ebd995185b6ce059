#pragma once
// Windows over the sub-dialogs of the options dialogs (app/options' frmClusterOpts,
// frmZTMatchOpts, frmZTquantSettings, frmBGOptions, frmColourPicker, dbRunOn). A model's
// ShowModal shows its window through the shower that InstallOptionsWindows puts in place; the
// window ends when the model hides itself, and its close box is the model's.

#include <QDialog>

#include <memory>

#include "app/options/modal_form.h"

namespace trov::app {

class FormBinder;

class ModalFormWindow : public QDialog {
    Q_OBJECT
public:
    ModalFormWindow(ModalForm& model, QWidget* parent);
    ~ModalFormWindow() override;

    ModalForm& model() const { return model_; }

protected:
    FormBinder& binder() const { return *binder_; }
    // Fixes the window's size from its layout and centres it on the screen.
    void Finish();
    void reject() override;

private:
    ModalForm& model_;
    std::unique_ptr<FormBinder> binder_;
};

// The window of a sub-dialog model, laid out for its kind; null for a model of another kind.
std::unique_ptr<ModalFormWindow> MakeSubDialogWindow(ModalForm& model, QWidget* parent);

// Shows every sub-dialog through its window, lends "Set..." the matching window's rank-weighting
// dialog and lets the run-on dialog close the database welcome window. Called once by the
// program's Qt start (and by tests of the windows).
void InstallOptionsWindows();

}  // namespace trov::app
