#pragma once
// Widgets over the controls of a Form: one widget per control, named as the control
// ("txtLoops(0)"), showing what the model holds and passing the user's edits and clicks to
// it; what the model's handlers change comes back into the widgets. Layouts are the dialogs'
// business: a binder only makes and refreshes the widgets.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>

#include <functional>
#include <map>
#include <string>

#include "app/options/form_model.h"

namespace trov::app {

// Twips (1/1440 inch) in pixels at the widget's screen resolution.
int TwipsToPixels(const QWidget* widget, double twips);

class FormBinder : public QObject {
    Q_OBJECT
public:
    explicit FormBinder(Form& form, QObject* parent = nullptr);
    ~FormBinder() override;

    // The widget of a control, made on first use. Command buttons pass their click to the
    // control unless the dialog handles them itself (Intercept). A check box or option button
    // whose caption is longer than wrapFrom characters wraps its caption on a label beside it.
    QWidget* Widget(Control& control, int wrapFrom = 1000);
    QWidget* Widget(const char* name, int index = -1, int wrapFrom = 1000);
    // The widget shown in a layout: the widget itself, or the box with its wrapped caption.
    QWidget* Placed(Control& control, int wrapFrom = 1000);
    QWidget* Placed(const char* name, int index = -1, int wrapFrom = 1000);
    // The widget a layout shows for the control when the dialog wraps it (a caption with boxes).
    void SetPlaced(Control& control, QWidget* placed);
    // The click of this button goes to the handler instead of the control.
    void Intercept(const char* name, std::function<void()> handler);

    // Shows the control's state in its widget (all of them when null).
    void Refresh(const Control* control = nullptr);

    Form& form() const { return form_; }

private:
    QWidget* Make(Control& control, int wrapFrom);

    Form& form_;
    // Guarded: the window may delete its widgets before the binder.
    std::map<const Control*, QPointer<QWidget>> widgets_;
    std::map<const Control*, QPointer<QWidget>> placed_;
    std::map<std::string, std::function<void()>> intercepted_;
};

}  // namespace trov::app
