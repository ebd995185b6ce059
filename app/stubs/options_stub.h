#pragma once
// Plain windows over the options models of app/options until the options dialogs get
// their designed layout: one tab per page, a group box per frame and one widget per
// control, named after the control. Edits go to the model at once; what the model's
// handlers change comes back into the widgets.

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "app/options/current_options.h"
#include "app/options/db_options.h"
#include "app/options/multi_options.h"

class QTabWidget;
class QWidget;

namespace trov::app {

class OptionsWindow : public QDialog {
    Q_OBJECT
public:
    struct Tab {
        int page;  // picOptions(page)
        QString caption;
    };
    // apply runs the model's ApplySettings and tells whether every check passed; reload
    // runs its LoadSettings.
    OptionsWindow(Form& model, const QString& title, const std::vector<Tab>& tabs, std::function<bool()> apply,
                  std::function<void()> reload, QWidget* parent);
    ~OptionsWindow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* MakeWidget(Control& control);
    void Show(const Control& control);
    void ResetAll();

    Form& model_;
    std::function<bool()> apply_;
    std::function<void()> reload_;
    std::map<const Control*, QWidget*> widgets_;
    std::map<QObject*, Control*> clickableLabels_;
    std::set<const QWidget*> unplaced_;
};

// The program-wide frmOptions, shown by the Options command of the one-dimensional editions.
class frmOptionsWindow : public OptionsWindow {
public:
    explicit frmOptionsWindow(QWidget* parent = nullptr);
};

// dbOptions and multiOptions: each window loads its own model when it opens.
struct dbOptionsModel {
    dbOptionsModel() { model.Load(); }
    dbOptions model;
};
class dbOptionsWindow : private dbOptionsModel, public OptionsWindow {
public:
    explicit dbOptionsWindow(QWidget* parent = nullptr);
};

struct multiOptionsModel {
    multiOptionsModel() { model.Load(); }
    multiOptions model;
};
class multiOptionsWindow : private multiOptionsModel, public OptionsWindow {
public:
    explicit multiOptionsWindow(QWidget* parent = nullptr);
};

}  // namespace trov::app
