/*
 * Builds the thumbnail strip and fills it with pictures without holding up the user interface. The
 * items come first, each carrying its file path; the decoder copies those paths, reads the files
 * in a worker thread and posts each image back to its own thread, where it becomes the item's
 * icon. Row numbers tie an image to its item, so the rows must keep their order until decoding is
 * done. Only the cancel flag is shared between the two threads while they run.
 */
#include "app/results/thumbnail_strip.h"

#include <QColor>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QListView>
#include <QMetaObject>
#include <QPalette>
#include <QPixmap>
#include <QStandardItemModel>
#include <QThread>

#include "app/results/core/results_files.h"

namespace trov::app {

namespace fs = std::filesystem;

QListView* MakeThumbnailStrip(QWidget* parent, const char* name) {
    auto* strip = new QListView(parent);
    strip->setObjectName(name);
    strip->setViewMode(QListView::IconMode);
    strip->setResizeMode(QListView::Adjust);
    strip->setMovement(QListView::Static);
    strip->setSelectionMode(QAbstractItemView::ExtendedSelection);
    strip->setIconSize(QSize(96, 96));
    // The strip owns its model, so deleting the strip also clears the decoder's guarded pointer to
    // it.
    strip->setModel(new QStandardItemModel(strip));
    return strip;
}

// Replaces whatever the model held. The full path under Qt::UserRole is what the decoder later
// reads.
void FillThumbnailItems(QStandardItemModel& model, const std::vector<fs::path>& files) {
    model.clear();
    for (const fs::path& file : files) {
        auto* item = new QStandardItem(QString::fromStdString(ThumbnailCaption(file.filename().string())));
        item->setData(QString::fromStdString(file.string()), Qt::UserRole);
        item->setEditable(false);
        model.appendRow(item);
    }
}

void ApplyThumbnailStripLook(QListView& strip) {
    const ThumbnailStripLook look;
    strip.setIconSize(QSize(look.pictureWidth, look.pictureHeight));
    strip.setSpacing(look.spacing);
    // Every picture takes the same cell, whatever its own size, with its caption below it.
    strip.setGridSize(QSize(look.pictureWidth + look.spacing,
                            look.pictureHeight + look.spacing + strip.fontMetrics().height()));
    strip.setContentsMargins(look.margin, look.margin, look.margin, look.margin);
    auto grey = [](std::uint32_t bgr) {
        return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
    };
    QPalette palette = strip.palette();
    palette.setColor(QPalette::Base, grey(look.background));
    palette.setColor(QPalette::Window, grey(look.frame));
    palette.setColor(QPalette::AlternateBase, grey(look.captions));
    palette.setColor(QPalette::Button, grey(look.surround));
    strip.setPalette(palette);
    strip.setAutoFillBackground(true);
}

ThumbnailDecoder::ThumbnailDecoder(QStandardItemModel& model) : model_(&model) {}

// The wait must happen before the members go: the worker uses the flag, and a QThread must not be
// deleted while it runs.
ThumbnailDecoder::~ThumbnailDecoder() { stop(); }

void ThumbnailDecoder::stop() {
    // Set before waiting, or the wait would last for the whole list. The flag is not lowered
    // again, so a stopped decoder stays stopped; a second stop() returns at once.
    cancelled_ = true;
    // A picture being read is finished first: a few milliseconds.
    if (worker_) worker_->wait();
}

void ThumbnailDecoder::start() {
    // A decoder runs once: later calls do nothing, even after the worker has ended.
    if (!model_ || worker_) return;
    std::vector<QString> files;
    // The paths are copied here because the model may not be touched from the worker thread.
    for (int r = 0; r < model_->rowCount(); ++r) files.push_back(model_->item(r)->data(Qt::UserRole).toString());
    const ThumbnailStripLook look;
    const QSize box(look.pictureWidth, look.pictureHeight);
    // The worker reads only its own list and the flag; the decoder outlives it, as stop() waits.
    worker_.reset(QThread::create([this, files = std::move(files), box] {
        for (int r = 0; r < static_cast<int>(files.size()) && !cancelled_; ++r) {
            QImageReader reader(files[r]);
            // Decoded at the size it is shown, its proportions kept.
            QSize size = reader.size();
            // Small pictures are enlarged as well: in a 100 by 100 box both 400 by 200 and 20 by
            // 10 become 100 by 50. When the format does not tell its size beforehand, the picture
            // is read at full size.
            if (size.isValid()) reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
            QImage image = reader.read();
            // A stop asked for during the read drops this picture.
            if (cancelled_) return;
            // Queued to the decoder itself: a decoder dropped first takes its queued pictures with it.
            QMetaObject::invokeMethod(
                this,
                [this, r, image = std::move(image)] {
                    // Runs in the decoder's thread, where pixmaps may be made. By then the model
                    // may be gone or shorter.
                    if (!model_ || r >= model_->rowCount()) return;
                    if (!image.isNull()) model_->item(r)->setIcon(QIcon(QPixmap::fromImage(image)));
                    // An unreadable picture leaves its item without an icon but still counts, so
                    // finished() is not held back by it. An empty model never emits it.
                    ++decoded_;
                    if (decoded_ == model_->rowCount()) emit finished();
                },
                Qt::QueuedConnection);
        }
    }));
    worker_->setObjectName("thumbnails");
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ThumbnailDecoder::stop);
    worker_->start();
}

}  // namespace trov::app
