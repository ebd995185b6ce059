#pragma once
// The three options dialogs as windows over their models (app/options): the tab strip over the
// pages, the frames of each page, OK, Apply, Cancel and reset. Widths are the designed twips at
// the screen's resolution, or what the controls need in the screen's font where that is more;
// a window is centred on the screen.
//
//   RunOptionsCommand(mainWindow, automaticMenuVisible);   // the main window's Options command

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

#include "app/options/db_options.h"
#include "app/options/frm_options.h"
#include "app/options/multi_options.h"
#include "app/options/options_commands.h"

class QStackedWidget;
class QTabBar;

namespace trov::app {

class FormBinder;

class OptionsWindow : public QDialog {
    Q_OBJECT
public:
    ~OptionsWindow() override;

    Form& model() const { return model_; }
    QTabBar* tabBar() const { return tabs_; }
    QStackedWidget* pages() const { return stack_; }
    // True when the window ended by Cancel or its close box.
    bool cancelled() const { return cancelled_; }

protected:
    // columns: per page, the frames of each column of the page, top to bottom.
    using PageColumns = std::map<int, std::vector<std::vector<std::string>>>;
    OptionsWindow(Form& model, TabStrip& strip, const char* caption, int widthTwips, const PageColumns& columns,
                  QWidget* parent);

    // OK: the apply step; true when the window may close.
    virtual bool Apply() = 0;
    virtual void Cancel() {}
    virtual void LoadSettings() = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    QWidget* BuildPage(int page, const std::vector<std::vector<std::string>>& columns);
    QWidget* BuildFrame(const std::string& frame);
    void ShowSelectedPage();

    Form& model_;
    TabStrip& strip_;
    std::unique_ptr<FormBinder> binder_;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::map<int, QWidget*> pageWidgets_;
    bool cancelled_ = false;
};

// The program-wide frmOptions: OK and Cancel only hide it; Cancel puts the settings back into
// its controls.
class frmOptionsWindow : public OptionsWindow {
    Q_OBJECT
public:
    explicit frmOptionsWindow(QWidget* parent = nullptr);

protected:
    bool Apply() override;
    void Cancel() override;
    void LoadSettings() override;
};

// dbOptions: a model of its own, loaded when the window is made and dropped with it.
class dbOptionsWindow : public OptionsWindow {
    Q_OBJECT
public:
    explicit dbOptionsWindow(QWidget* parent = nullptr);
    dbOptions& options() { return *options_; }

protected:
    bool Apply() override;
    void LoadSettings() override;

private:
    explicit dbOptionsWindow(std::unique_ptr<dbOptions> model, QWidget* parent);
    std::unique_ptr<dbOptions> options_;
};

// multiOptions over the program-wide model of multiOptionsInstance(); the command drops the
// model after a Cancel.
class multiOptionsWindow : public OptionsWindow {
    Q_OBJECT
public:
    explicit multiOptionsWindow(QWidget* parent = nullptr);

protected:
    bool Apply() override;
    void LoadSettings() override;
};

// The main window's Options command: the dialog of the edition, modal over parent, under the
// administrator rule.
void RunOptionsCommand(QWidget* parent, bool automaticMenuVisible);
// Shows the dialog of that kind modally (what the command does once the rule let it through).
void ShowOptionsDialog(OptionsDialogKind kind, QWidget* parent);

}  // namespace trov::app
