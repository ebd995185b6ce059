#pragma once
// mDisplayPane, the detached view window: one result view of a results window in a top-level
// window of its own, beside the results window. The opener hands over the kind of view, its
// output folder, the number of patterns and a title; the view is built when the window is
// first shown and lives until the window goes. In the regression-line views a pick starts
// the structure viewer on the picked hit. What each kind shows is decided in
// app/results/core (detached_view).

#include <QWidget>

#include <cstdint>
#include <string>

class QFrame;

namespace trov::app {

// The detached view windows that are open now: one more when a window is shown, one fewer
// once when it has gone. The database-edition window's linear-plot command refuses a fifth.
std::int16_t& OpenDetachedViews();

class mDisplayPane : public QWidget {
    Q_OBJECT
public:
    mDisplayPane();
    ~mDisplayPane() override;

    QFrame* frmOGL;
    std::int32_t hwnd_ogl = 0;

    // Keeps the opener's values; builds nothing.
    void setupGraphics(std::int16_t kind, const std::string& folder, std::int16_t patternCount,
                       const std::string& title);
    // Builds the view at the first call; later calls keep it.
    void Form_GotFocus();
    void Form_Resize();
    // Destroys the view; the owners call it before they unload the window.
    void cleanUpOGL();
    // A pick reported by the view: the picked item's number.
    void frmOGL_Picked(std::int32_t item);

    std::int16_t viewKind() const { return mViewKind; }
    const std::string& outputFolder() const { return mOutputFolder; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Form_Unload();
    void CloseQuietly();

    std::int16_t mViewKind = 0;
    std::string mOutputFolder;
    std::int16_t mPatternCount = 0;
    std::string mViewTitle;
    bool built_ = false;
    bool counted_ = false;
    bool unloaded_ = false;
};

// A new detached view window of that kind, shown without modality; null when the kind is
// not 1 to 13 (nothing opens).
mDisplayPane* OpenDetachedView(std::int16_t kind, const std::string& folder, std::int16_t patternCount,
                               const std::string& title);

// Closes every open detached view window: its view first, then the window.
void CloseDetachedViews();

}  // namespace trov::app
