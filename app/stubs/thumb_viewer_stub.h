#pragma once
// Stand-in for the thumbnail viewer window until it is built: each one made is counted, so
// that the results window's "Show Pattern Thumbnails..." can be seen to open one more.

#include <QWidget>

class QLabel;

namespace trov::app {

class thumbViewer : public QWidget {
    Q_OBJECT
public:
    explicit thumbViewer(QWidget* parent = nullptr);

    QLabel* lblStatus;
};

// The number of thumbnail viewers made so far.
int& ThumbViewersOpened();

}  // namespace trov::app
