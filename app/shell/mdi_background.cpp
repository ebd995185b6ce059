/*
 * Composes the picture behind the child windows in an off-screen image and gives it to the client
 * area as a brush. Binding a client creates the hidden buffer and an event filter on the viewport,
 * and a resize seen there makes a new image and repaints it. Setters store their value and repaint
 * when automatic refresh is on. Paint fills the image with a colour or gradient, then draws the
 * picture where PlacePicture puts it, changing between pixels and twips by one factor.
 */
#include "app/shell/mdi_background.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QMdiArea>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <cmath>

#include "app/core/helpers.h"

namespace trov::app {

namespace {

// The off-screen surface: a hidden child of the client area whose image persists.
class BackPicture : public QWidget {
public:
    explicit BackPicture(QWidget* parent) : QWidget(parent) {
        setObjectName("mdiBackPicture");
        hide();
    }
    QImage image;
};

// Red sits in the low byte, so 0x000000FF is pure red. Bit 31 is not looked at here, so a system
// colour has to go through TranslateSysColor first.
QColor ToQColor(std::uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

std::uint32_t FromQColor(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

// The twips of one screen pixel.
double TwipsPerPixel() { return 1440.0 / (GetScreenDpi() > 0 ? GetScreenDpi() : 96); }

// A size in 0.01 mm from pixels and dots per metre (a picture without one counts as 96 dpi).
long TwipsFromPixels(int pixels, int dotsPerMetre) {
    // 96 dots per inch over 0.0254 m is about 3780 dots per metre. A picture 96 pixels wide
    // without a resolution then gives 2540 units of 0.01 mm, which is 1440 twips or one inch.
    const double perMetre = dotsPerMetre > 0 ? dotsPerMetre : 96 / 0.0254;
    const double himetric = pixels * 100000.0 / perMetre;
    return RoundHalfEven(himetric * 1440.0 / 2540.0);
}

}  // namespace

std::uint32_t TranslateSysColor(std::uint32_t colour) {
    if ((colour & 0x80000000u) == 0) return colour;
    // The desktop's palette stands for the system colours the program uses.
    const QPalette palette = QApplication::palette();
    switch (colour & 0x7FFFFFFFu) {
    case 5: return FromQColor(palette.color(QPalette::Base));            // window
    case 8: return FromQColor(palette.color(QPalette::Text));            // window text
    case 12: return FromQColor(palette.color(QPalette::Mid));            // application workspace
    case 13: return FromQColor(palette.color(QPalette::Highlight));      // highlight
    case 15: return FromQColor(palette.color(QPalette::Button));         // button face
    case 18: return FromQColor(palette.color(QPalette::ButtonText));     // button text
    default: return FromQColor(palette.color(QPalette::Window));
    }
}

std::vector<std::uint32_t> BuildGradient(int steps, std::uint32_t c0, std::uint32_t c1) {
    std::vector<std::uint32_t> colours;
    if (steps <= 0) return colours;
    auto channel = [](std::uint32_t c, int shift) { return static_cast<std::int16_t>((c >> shift) & 0xFF); };
    int step[3];
    // From 255 down to 0 in 64 steps the integer step is 3, so the last colour is 255 - 63 * 3 =
    // 66. The truncation also keeps values between the two ends, within one byte.
    for (int i = 0; i < 3; ++i) step[i] = (channel(c0, 8 * i) - channel(c1, 8 * i)) / steps;
    colours.reserve(static_cast<std::size_t>(steps));
    for (int k = 1; k <= steps; ++k) {
        std::uint32_t packed = 0;
        for (int i = 0; i < 3; ++i) {
            const int value = channel(c0, 8 * i) - (k - 1) * step[i];
            packed |= static_cast<std::uint32_t>(value & 0xFF) << (8 * i);
        }
        colours.push_back(packed);
    }
    return colours;
}

long RoundHalfEven(double value) { return std::lrint(std::nearbyint(value)); }

std::vector<PicturePlacement> PlacePicture(int position, double W, double H, long w, long h) {
    std::vector<PicturePlacement> placed;
    switch (position) {
    case 1: {
        // The difference is rounded first and then halved as a whole number: 1000 - 301 = 699
        // gives 349. A picture larger than the area gets a negative offset and is cut on both
        // sides.
        const long x = RoundHalfEven(W - w) / 2;
        const long y = RoundHalfEven(H - h) / 2;
        placed.push_back({static_cast<double>(x), static_cast<double>(y), static_cast<double>(w),
                          static_cast<double>(h)});
        break;
    }
    case 2: {
        // Guards the divisions below against a width or height of zero.
        if (w <= 0 || h <= 0) break;
        // An area 1000 wide and a picture 300 wide give 3, and the loop runs from 0 to 3: columns
        // start at 0, 300, 600 and 900, the last one cut by the edge.
        const long columns = RoundHalfEven(W) / w;
        for (long i = 0; i <= columns; ++i) {
            const long rows = RoundHalfEven(H) / h;
            for (long j = 0; j <= rows; ++j)
                placed.push_back({static_cast<double>(i * w), static_cast<double>(j * h), static_cast<double>(w),
                                  static_cast<double>(h)});
        }
        break;
    }
    case 3: placed.push_back({0, 0, W, H}); break;
    default: break;
    }
    return placed;
}

long PictureTwipsWidth(const QImage& picture) { return TwipsFromPixels(picture.width(), picture.dotsPerMeterX()); }
long PictureTwipsHeight(const QImage& picture) { return TwipsFromPixels(picture.height(), picture.dotsPerMeterY()); }

CMdiBackground::CMdiBackground() = default;

CMdiBackground::~CMdiBackground() {
    graphic_.reset();
    RemoveBuffer();
}

void CMdiBackground::AutoRefresh(bool on) {
    autoRefresh_ = on;
    // Changes stored while refreshing was off show up now, in a single repaint.
    if (on) Paint();
}

void CMdiBackground::BackStyle(std::int32_t style) {
    backStyle_ = style;
    RepaintIfAuto();
}

QMdiArea* CMdiBackground::Client() const { return client_; }

void CMdiBackground::Client(QMdiArea* client) {
    // This has to run before client_ changes, because it takes the event filter off the old
    // viewport. It also clears client_, so passing null leaves the object unbound.
    RemoveBuffer();
    client_ = client;
    CreateBuffer();
}

std::uint32_t CMdiBackground::Color(int index) const { return index == 0 || index == 1 ? colours_[index] : 0; }

void CMdiBackground::Color(int index, std::uint32_t colour) {
    if (index == 0 || index == 1) colours_[index] = colour;
    RepaintIfAuto();
}

void CMdiBackground::Graphic(std::shared_ptr<const QImage> picture) {
    graphic_ = std::move(picture);
    RepaintIfAuto();
}

void CMdiBackground::GraphicPosition(std::int32_t position) {
    graphicPosition_ = position;
    RepaintIfAuto();
}

void CMdiBackground::Refresh() { Paint(); }

void CMdiBackground::RepaintIfAuto() {
    if (autoRefresh_) Paint();
}

const QImage* CMdiBackground::BufferImage() const {
    return buffer_ ? &static_cast<BackPicture*>(buffer_.data())->image : nullptr;
}

void CMdiBackground::Paint() {
    // Without a bound client nothing is drawn and the repaint is not counted.
    if (!buffer_ || !client_) return;
    QImage& image = static_cast<BackPicture*>(buffer_.data())->image;
    if (backStyle_ == 0) image.fill(ToQColor(TranslateSysColor(colours_[0])));
    else PaintGradient(image);

    if (graphic_ && !graphic_->isNull() && !image.isNull()) {
        const double twips = TwipsPerPixel();
        const auto placed = PlacePicture(graphicPosition_, image.width() * twips, image.height() * twips,
                                         PictureTwipsWidth(*graphic_), PictureTwipsHeight(*graphic_));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const PicturePlacement& p : placed)
            painter.drawImage(QRectF(p.x / twips, p.y / twips, p.width / twips, p.height / twips), *graphic_);
    }
    // The brush keeps its own picture, so later drawing into the buffer reaches the screen with
    // the next Paint.
    client_->setBackground(QBrush(image));
    client_->viewport()->update();
    ++paintCount_;
}

void CMdiBackground::PaintGradient(QImage& image) {
    if (image.isNull()) return;
    const std::vector<std::uint32_t> colours =
        BuildGradient(64, TranslateSysColor(colours_[0]), TranslateSysColor(colours_[1]));
    QPainter painter(&image);
    // 64 bands from the top, in a scale one unit wide and 64 high.
    const double band = image.height() / 64.0;
    // Band edges are fractional, so 64 bands fill the height exactly: at 700 pixels each is
    // 10.9375 high.
    for (int i = 1; i <= 64; ++i)
        painter.fillRect(QRectF(0, (i - 1) * band, image.width(), band), ToQColor(colours[static_cast<std::size_t>(i - 1)]));
}

void CMdiBackground::SizeToClient() {
    if (!buffer_ || !client_) return;
    const QSize size = client_->viewport()->size();
    buffer_->setGeometry(0, 0, size.width(), size.height());
    QImage& image = static_cast<BackPicture*>(buffer_.data())->image;
    // An empty viewport gets a null image, which the gradient and picture steps test for before
    // they open a painter on it.
    image = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
    Paint();
}

void CMdiBackground::CreateBuffer() {
    if (!client_) return;
    // The client area is the parent and deletes the buffer with itself. buffer_ is a QPointer and
    // turns null then, which RemoveBuffer relies on to avoid a second delete.
    buffer_ = new BackPicture(client_);
    client_->viewport()->installEventFilter(this);
    SizeToClient();
}

void CMdiBackground::RemoveBuffer() {
    if (!client_) return;
    client_->viewport()->removeEventFilter(this);
    // The buffer may already have gone with its window; then there is nothing to remove.
    if (buffer_) delete buffer_.data();
    buffer_ = nullptr;
    client_ = nullptr;
}

bool CMdiBackground::eventFilter(QObject* watched, QEvent* event) {
    // Resizes that come while the window is minimised are ignored, so the image keeps its last
    // size. The event is passed on in either case.
    if (client_ && watched == client_->viewport() && event->type() == QEvent::Resize &&
        !client_->window()->isMinimized())
        SizeToClient();
    return QObject::eventFilter(watched, event);
}

}  // namespace trov::app
