#pragma once
// frmFragmentViewer, the "Multiple Fragment Viewer": the fragment hits picked in the
// database-edition results window, superposed on the atoms the user chooses and drawn in a
// fragment window of the run-time library zentrovogl_a; a list chooses which of them are drawn.
// At most one is open. Its files are prepared in app/results/core (fragment_viewer_files).

#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

#include "app/results/fragment_viewer_calls.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace trov::app {

class frmFragmentViewer : public QWidget {
    Q_OBJECT
public:
    frmFragmentViewer();
    ~frmFragmentViewer() override;

    // ---- Public members.
    bool mSuccess = false;
    // Keeps the object count and prepares the viewer on the folder (ending with a separator).
    // The two switches are the window library's and the atom selection's; the results window
    // passes false and true. A failure the preparation does not handle itself is thrown.
    void setDataSources(const std::string& folder, std::int16_t objectCount, bool useResultWindowLibrary,
                        bool selectAtoms);
    void DoProcessFiles(const std::string& folder);
    void cleanUpOGL();
    void ResizeFragmentWindow();
    void ShowChosenFragments();

    // ---- Controls, named as designed.
    QFrame* Frame1;
    QListWidget* List1;
    QLabel* Label2;
    QPushButton* update;

    std::int32_t FragmentWindow() const { return mFragmentWindow; }
    const std::string& Folder() const { return mFolder; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Resize();
    void Form_Unload();
    // Hides the viewer and lets it go (it was never shown, or is being given up).
    void CloseQuietly();
    int Px(int twips) const;
    std::string RunLog() const;

    std::int32_t mFragmentWindow = 0;
    std::array<std::string, 6> mWindowFiles{};
    std::int16_t mWindowFileCount = 0;
    std::int16_t mObjectCount = 0;
    std::string mFolder;
    FragmentWindowCalls calls_;
    bool unloaded_ = false;
};

// The fragment viewer that is open, if any.
frmFragmentViewer* OpenFragmentViewerWindow();

}  // namespace trov::app
