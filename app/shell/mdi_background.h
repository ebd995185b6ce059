#pragma once
// CMdiBackground paints the area behind the main window's child windows: a solid colour or a
// vertical gradient of 64 bands, with a picture centred, tiled or stretched on top. The whole
// image is composed off-screen, in a hidden child "mdiBackPicture" of the client area sized
// like it, and handed to the client area as its background, so that repaints need nothing
// from this object. Placements are worked out in twips, as the picture's own size is.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QImage;
class QMdiArea;
class QWidget;

namespace trov::app {

// Colours are 0x00BBGGRR; bit 31 set names a system colour by the index in the low bits.
constexpr std::uint32_t kAppWorkspaceColour = 0x8000000C;

// The colour a system colour index stands for; plain colours come back unchanged.
std::uint32_t TranslateSysColor(std::uint32_t colour);
// n colours from c0 towards c1 (both plain): per channel the step is the difference divided
// by n, truncated toward zero, and colour k is c0 minus k - 1 steps. So the last colour stops
// short of c1, and a channel differing by less than n does not change.
std::vector<std::uint32_t> BuildGradient(int steps, std::uint32_t c0, std::uint32_t c1);

// Nearest whole number, halves to even.
long RoundHalfEven(double value);

// Where a picture of w by h units goes in an area of W by H units for a picture position:
// 1 centred, 2 tiled (one column and one row past the last whole one, clipped), 3 stretched;
// any other position, or a tiled picture of no size, places nothing.
struct PicturePlacement {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};
std::vector<PicturePlacement> PlacePicture(int position, double W, double H, long w, long h);

// A picture's native size in twips: its size in 0.01 mm from its resolution, then converted
// and rounded (halves to even).
long PictureTwipsWidth(const QImage& picture);
long PictureTwipsHeight(const QImage& picture);

class CMdiBackground : public QObject {
    Q_OBJECT
public:
    CMdiBackground();
    ~CMdiBackground() override;

    bool AutoRefresh() const { return autoRefresh_; }
    void AutoRefresh(bool on);
    std::int32_t BackStyle() const { return backStyle_; }
    void BackStyle(std::int32_t style);
    // The bound client area; null for none. Binding removes the old buffer first and paints
    // at once, whatever AutoRefresh says.
    QMdiArea* Client() const;
    void Client(QMdiArea* client);
    // Index 0 or 1; any other index stores nothing and reads 0.
    std::uint32_t Color(int index) const;
    void Color(int index, std::uint32_t colour);
    // Shared with the caller, not copied; null for none.
    std::shared_ptr<const QImage> Graphic() const { return graphic_; }
    void Graphic(std::shared_ptr<const QImage> picture);
    std::int32_t GraphicPosition() const { return graphicPosition_; }
    void GraphicPosition(std::int32_t position);
    // Repaints whatever AutoRefresh says.
    void Refresh();

    // The composed image (null when no client is bound) and the number of repaints so far.
    const QImage* BufferImage() const;
    int PaintCount() const { return paintCount_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Paint();
    void SizeToClient();
    void CreateBuffer();
    void RemoveBuffer();
    void PaintGradient(QImage& image);
    void RepaintIfAuto();

    bool autoRefresh_ = false;
    std::int32_t backStyle_ = 0;
    std::uint32_t colours_[2] = {kAppWorkspaceColour, kAppWorkspaceColour};
    std::shared_ptr<const QImage> graphic_;
    std::int32_t graphicPosition_ = 0;
    QPointer<QMdiArea> client_;
    QPointer<QWidget> buffer_;
    int paintCount_ = 0;
};

}  // namespace trov::app
