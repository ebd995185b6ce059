// The main window's background: gradient bands, picture placement and the composed image.
#include <QImage>
#include <QMdiArea>

#include "app/shell/mdi_background.h"
#include "app/shell/tests/shell_test_support.h"

using namespace trov::app;
using namespace trov::app::test;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

// Packs red into the lowest byte, then green, then blue, and drops alpha. The colours given to
// Color() and BuildGradient() use the same order, so 0x0000C8 is red 200, not blue, and results
// compare directly.
std::uint32_t Pixel(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

// At 3780 dots per metre, about 96 per inch, a pixel is 15 twips. Setting the resolution here
// keeps the twips sizes independent of the default that QImage would otherwise take.
std::shared_ptr<const QImage> Picture(int width, int height, QColor colour) {
    auto picture = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
    picture->setDotsPerMeterX(3780);
    picture->setDotsPerMeterY(3780);
    picture->fill(colour);
    return picture;
}

class BackgroundTest : public ShellTest {};

}  // namespace

// Each channel moves by its whole difference divided by 64 and truncated, starting from the first
// colour itself. The last of 64 bands is therefore 63 steps away, and the remainder is never made
// up.
TEST(BuildGradient, StopsShortOfTheSecondColour) {
    const auto bands = BuildGradient(64, kWhite, kBlack);
    ASSERT_EQ(bands.size(), 64u);
    EXPECT_EQ(bands.front(), kWhite);
    // 255 / 64 truncates to 3, so the second band is 255 - 3 = 252, or 0xFC, in each channel.
    EXPECT_EQ(bands[1], 0xFCFCFCu);
    EXPECT_EQ(bands.back(), 0x424242u);  // 255 - 63 x 3 = 66 in each channel
    // A channel that differs by less than 64 does not change.
    for (std::uint32_t c : BuildGradient(64, kWhite, 0xC8C8C8)) EXPECT_EQ(c, kWhite);
    // Rising channels step up: -200 / 64 truncates to -3.
    const auto rising = BuildGradient(64, 0x000000, 0x0000C8);
    // 63 steps of 3 give 189 in the low byte, which is red, short of the 200 asked for.
    EXPECT_EQ(rising.back(), 189u);
    EXPECT_TRUE(BuildGradient(0, kWhite, kBlack).empty());
}

// The arguments are the position, the area's width and height, then the picture's width and
// height. Position 1 centres, 2 tiles and 3 stretches; the result lists the rectangles to draw.
TEST(PlacePicture, CentresTilesAndStretches) {
    // A centred picture wider than the area is cut evenly on both sides.
    auto centred = PlacePicture(1, 1000, 800, 1500, 300);
    ASSERT_EQ(centred.size(), 1u);
    // (1000 - 1500) / 2 = -250: a negative offset is kept, not clamped to the edge. Vertically the
    // picture fits, giving (800 - 300) / 2 = 250.
    EXPECT_EQ(centred[0].x, -250);
    EXPECT_EQ(centred[0].y, 250);
    EXPECT_EQ(centred[0].x + centred[0].width - 1000, 250);
    // Halves round to even before they are halved: 1001 - 300 = 701 -> 350.
    EXPECT_EQ(PlacePicture(1, 1000.5, 300, 300, 300)[0].x, 350);
    // A picture as wide as the area tiles two columns, the second wholly outside.
    auto tiled = PlacePicture(2, 1500, 3000, 1500, 1500);
    // 1500 / 1500 + 1 gives two columns and 3000 / 1500 + 1 gives three rows. The list runs down a
    // column before moving right, so index 2 is the bottom of the first column and index 3 the top
    // of the second.
    ASSERT_EQ(tiled.size(), 6u);
    EXPECT_EQ(tiled[3].x, 1500);
    EXPECT_EQ(tiled[2].y, 3000);
    auto stretched = PlacePicture(3, 1234.5, 567, 10, 10);
    ASSERT_EQ(stretched.size(), 1u);
    // The stretched rectangle takes the area's own width with its fraction, whatever the size of
    // the picture.
    EXPECT_EQ(stretched[0].width, 1234.5);
    for (int position : {0, 4, -1}) EXPECT_TRUE(PlacePicture(position, 1000, 800, 100, 100).empty()) << position;
    // A picture without width yields no tiles, since stepping by zero could never cross the area.
    EXPECT_TRUE(PlacePicture(2, 1000, 800, 0, 100).empty());
}

TEST(PictureTwips, FollowTheResolutionOfThePicture) {
    auto picture = Picture(100, 40, Qt::red);
    EXPECT_EQ(PictureTwipsWidth(*picture), 1500);
    EXPECT_EQ(PictureTwipsHeight(*picture), 600);
}

TEST_F(BackgroundTest, BindingPaintsAtOnceInTheWorkspaceColour) {
    QMdiArea area;
    area.resize(320, 256);
    CMdiBackground background;
    EXPECT_FALSE(background.AutoRefresh());
    EXPECT_EQ(background.Color(0), kAppWorkspaceColour);
    EXPECT_EQ(background.Color(2), 0u);
    background.Color(2, kBlack);
    EXPECT_EQ(background.Color(0), kAppWorkspaceColour);
    EXPECT_EQ(background.Color(1), kAppWorkspaceColour);
    EXPECT_EQ(background.PaintCount(), 0);

    // Binding paints once even though automatic refresh is off; the colour change made before it
    // painted nothing.
    background.Client(&area);
    EXPECT_EQ(background.PaintCount(), 1);
    // The buffer is a hidden child of the area, found by its object name.
    ASSERT_NE(area.findChild<QWidget*>("mdiBackPicture"), nullptr);
    EXPECT_FALSE(area.findChild<QWidget*>("mdiBackPicture")->isVisible());
    const QImage* image = background.BufferImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), area.viewport()->size());
    EXPECT_EQ(Pixel(*image, 5, 5), TranslateSysColor(kAppWorkspaceColour));
    // Without automatic refresh a change waits for Refresh.
    background.Color(0, kWhite);
    EXPECT_EQ(background.PaintCount(), 1);
    background.Refresh();
    EXPECT_EQ(Pixel(*background.BufferImage(), 5, 5), kWhite);
    // The composed image reaches the area as the texture of its background brush, so that is
    // checked as well as the buffer.
    EXPECT_EQ(area.background().textureImage().pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(BackgroundTest, AGradientRunsInSixtyFourBandsFromTheTop) {
    QMdiArea area;
    // Adding the frame on both sides leaves 640 rows for the viewport, which makes each of the 64
    // bands 10 rows high.
    area.resize(200, 640 + 2 * area.frameWidth());
    CMdiBackground background;
    background.Client(&area);
    background.Color(0, kWhite);
    background.Color(1, kBlack);
    background.BackStyle(1);
    // The colours and style were set without a repaint. The image is read straight afterwards, so
    // switching automatic refresh on has to paint by itself.
    background.AutoRefresh(true);
    const QImage& image = *background.BufferImage();
    const int band = image.height() / 64;
    EXPECT_EQ(Pixel(image, 10, band / 2), kWhite);
    EXPECT_EQ(Pixel(image, 10, image.height() - 1), 0x424242u);
    background.Color(1, 0xC8C8C8);
    // White to 0xC8 differs by 55, less than 64, so the step is 0 and the bottom row stays white.
    // Asking for the buffer again keeps the check independent of whether a repaint reuses the
    // image object.
    EXPECT_EQ(Pixel(*background.BufferImage(), 10, image.height() - 1), kWhite);
}

TEST_F(BackgroundTest, APictureIsCentredOverTheBackground) {
    QMdiArea area;
    area.resize(400, 300);
    CMdiBackground background;
    background.Client(&area);
    background.AutoRefresh(true);
    background.Color(0, kWhite);
    background.Graphic(Picture(100, 50, Qt::red));
    background.GraphicPosition(1);
    const QImage& image = *background.BufferImage();
    const QPoint centre(image.width() / 2, image.height() / 2);
    EXPECT_EQ(image.pixelColor(centre), QColor(Qt::red));
    // The 100 pixel wide picture reaches about 50 pixels to either side of the centre. Testing 52
    // to the left and 48 to the right leaves a little room for rounding.
    EXPECT_EQ(image.pixelColor(centre.x() - 52, centre.y()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(centre.x() + 48, centre.y()), QColor(Qt::red));
    // Other positions show the background only.
    background.GraphicPosition(4);
    EXPECT_EQ(background.BufferImage()->pixelColor(centre), QColor(Qt::white));
    // Stretched, the picture covers everything.
    background.GraphicPosition(3);
    EXPECT_EQ(background.BufferImage()->pixelColor(1, 1), QColor(Qt::red));
}

TEST_F(BackgroundTest, ResizingRepaintsUnlessTheWindowIsMinimised) {
    QMdiArea area;
    area.resize(300, 200);
    area.show();
    CMdiBackground background;
    background.Client(&area);
    // Binding has already painted, so the later counts are measured from here.
    const int painted = background.PaintCount();
    area.resize(360, 240);
    // A resize repaints exactly once although automatic refresh was never switched on.
    EXPECT_EQ(background.PaintCount(), painted + 1);
    EXPECT_EQ(background.BufferImage()->size(), area.viewport()->size());
    area.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(area.isMinimized());
    area.resize(380, 260);
    EXPECT_EQ(background.PaintCount(), painted + 1);
}

TEST_F(BackgroundTest, BindingASecondClientRemovesTheFirstBuffer) {
    QMdiArea first;
    QMdiArea second;
    // Declared after both areas, so it is destroyed before them and never outlives its client.
    CMdiBackground background;
    background.Client(&first);
    background.Client(&second);
    // The old buffer must be gone from the first area as soon as the second is bound, without
    // waiting for the event loop.
    EXPECT_EQ(first.findChild<QWidget*>("mdiBackPicture"), nullptr);
    EXPECT_NE(second.findChild<QWidget*>("mdiBackPicture"), nullptr);
    background.Client(nullptr);
    EXPECT_EQ(background.Client(), nullptr);
    EXPECT_EQ(second.findChild<QWidget*>("mdiBackPicture"), nullptr);
    EXPECT_EQ(background.BufferImage(), nullptr);
    background.Refresh();  // nothing bound: nothing happens
}

TEST_F(BackgroundTest, TheMainWindowShowsTheEditionsLogoCentredOnWhite) {
    MDIMain& main = MDIMain::Instance();
    CMdiBackground* background = main.background();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->Client(), main.mdiArea);
    EXPECT_EQ(background->Color(0), kWhite);
    EXPECT_EQ(background->BackStyle(), 0);
    EXPECT_TRUE(background->AutoRefresh());
    EXPECT_EQ(background->GraphicPosition(), 1);
    ASSERT_NE(background->Graphic(), nullptr);
    EXPECT_EQ(background->Graphic(), main.Image1);
    EXPECT_FALSE(main.Image1->isNull());
    main.resize(1000, 700);
    main.show();
    const QImage& image = *background->BufferImage();
    EXPECT_EQ(image.size(), main.mdiArea->viewport()->size());
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
    // The logo's mark, left of its centre.
    const QPoint mark(image.width() / 2 - main.Image1->width() / 2 + 20, image.height() / 2);
    EXPECT_NE(image.pixelColor(mark), QColor(Qt::white));
}

TEST_F(BackgroundTest, OtherTitlesShowNoPicture) {
    SetEdition("dTROV", "ZenTROV");
    EXPECT_EQ(MDIMain::Instance().background()->Graphic(), MDIMain::Instance().Image2);
    // The first window is unloaded and pending deletions are flushed before the next edition is
    // set, so the second check does not meet the window made for the earlier title.
    MDIMain::Unload();
    FlushDeletes();
    SetEdition("dTROV", "macroTROV");
    EXPECT_EQ(MDIMain::Instance().background()->Graphic(), nullptr);
}
