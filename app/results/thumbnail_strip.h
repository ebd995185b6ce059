#pragma once
// The thumbnail strip the results window and the thumbnail viewer share: a list view in icon
// mode over a model of one item per picture (its caption, its path in Qt::UserRole), with the
// strip's look, and pictures decoded at their shown size off the user-interface thread, in
// listing order, each set on its item as it comes.

#include <QObject>
#include <QPointer>

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

class QListView;
class QThread;
class QStandardItemModel;
class QWidget;

namespace trov::app {

QListView* MakeThumbnailStrip(QWidget* parent, const char* name);
// One item per picture, captioned without its last four characters; pictures not set.
void FillThumbnailItems(QStandardItemModel& model, const std::vector<std::filesystem::path>& files);
// The filled strip's sizes and greys.
void ApplyThumbnailStripLook(QListView& strip);

// Decodes the pictures of the strip's items in a worker thread and sets each on its item.
// Dropping the decoder, or the application's end, stops it: the thread has ended when either
// returns, so that no picture is read while the program unloads. Pictures already queued are
// discarded; dropping the strip first stops the setting of pictures.
class ThumbnailDecoder : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailDecoder(QStandardItemModel& model);
    ~ThumbnailDecoder() override;
    void start();
    // Pictures set so far.
    int decoded() const { return decoded_; }

signals:
    void finished();

private:
    void stop();

    QPointer<QStandardItemModel> model_;
    std::atomic<bool> cancelled_{false};
    std::unique_ptr<QThread> worker_;
    int decoded_ = 0;
};

}  // namespace trov::app
