#pragma once
// The library's application object: whether the host lets it show dialogs, and the modeless
// fragment view it keeps between calls.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace trov::fragment {

class CFrontApp {
public:
    // Dialogs may be shown only after the host's set-up allowed them.
    void AllowDialogs(bool allowed) { dialogsAllowed_ = allowed; }
    bool DialogsAllowed() const { return dialogsAllowed_; }

    // The fragment view, if one was made; the application keeps it until it quits.
    void KeepViewDialog(QWidget* view) { view_ = view; }
    QWidget* ViewDialog() const { return view_; }

    // Raises the view and, unless keepPosition, moves its top-left corner to (x, y); its size
    // stays. 1 when there is no view on screen, else 0.
    std::int32_t PlaceViewDialog(bool keepPosition, int x, int y);

    // The warning beep of a click that does nothing; tests count it.
    void Beep() const;
    std::function<void()> SetBeep(std::function<void()> beep);

private:
    bool dialogsAllowed_ = false;
    QPointer<QWidget> view_;
    std::function<void()> beep_;
};

// The one application object of the library.
CFrontApp& FrontApp();

}  // namespace trov::fragment
