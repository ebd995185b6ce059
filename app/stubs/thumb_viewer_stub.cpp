/*
 * Shows a window with a fixed notice and counts each one constructed; closing one does not lower
 * the count.
 */
#include "app/stubs/thumb_viewer_stub.h"

#include <QLabel>
#include <QVBoxLayout>

namespace trov::app {

int& ThumbViewersOpened() {
    static int opened = 0;
    return opened;
}

thumbViewer::thumbViewer(QWidget* parent) : QWidget(parent) {
    setObjectName("thumbViewer");
    setWindowTitle("Pattern Thumbnails");
    // Qt deletes the window when it closes, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    lblStatus = new QLabel("The thumbnail viewer is not available in this version.", this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setWordWrap(true);
    layout->addWidget(lblStatus);
    ++ThumbViewersOpened();
}

}  // namespace trov::app
