/*
 * Checks what a PictureControl paints inside a parent panel by grabbing the panel as an image. The
 * fixture gives the panel a solid face colour and makes the control fill it; Place sets the
 * panel's size, and Load writes bytes to a temporary file and loads them into the control's
 * picture. The support helpers build each picture in memory, whether a bitmap, an icon or a
 * placeable metafile, so each expected pixel follows from the bytes written. Tests cover uncovered
 * areas, stretching without blending, device-pixel sampling, icon masks, metafile playback,
 * auto-size and double clicks.
 */
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>

#include "pictures/PictureControl.h"
#include "tests/pictures/PictureTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace picture_test;

// The panel's colour: any pixel of this value is one the picture did not paint.
constexpr QRgb kFace = 0xFFC0C0C0;
constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// Builds a bitmap of one colour, red. Each row sets only the third byte of every 3-byte pixel,
// which is red because 24-bit bitmap pixels are stored blue, green, red. Rows are padded to a
// multiple of 4 bytes: width 20 gives (60 + 3) / 4 * 4 = 60 bytes, and width 2 gives (6 + 3) / 4 *
// 4 = 8.
std::string SolidBitmap(int width, int height) {
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string row(static_cast<std::size_t>(stride), '\0');
  for (int x = 0; x < width; ++x)
    row[3 * x + 2] = '\xFF';
  std::string pixels;
  for (int y = 0; y < height; ++y)
    pixels += row;
  return BitmapFile(width, height, 24, pixels);
}

// A panel of the face colour with the control filling it, as in the windows.
class PictureOnPanel : public testing::Test {
 protected:
  void SetUp() override {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(kFace));
    panel_.setPalette(palette);
    // Filling the background makes the grab show the face colour wherever the control leaves
    // pixels unpainted.
    panel_.setAutoFillBackground(true);
    // With 0 the control covers the whole panel, as AutoSizeHasNoLastingEffectInAFilledPanel
    // checks with geometries of 0, 0, 300, 200.
    control_->FillParent(0);
  }

  void Place(int width, int height) { panel_.resize(width, height); }

  void Load(const std::string& name, const std::string& bytes) {
    folder_.Write(name, bytes);
    control_->Picture().LoadFromFile(folder_.Path(name));
  }

  TempFolder folder_;
  QWidget panel_;
  // Declared after panel_, so the panel already exists when the control is created with it as
  // parent.
  PictureControl* control_ = new PictureControl(&panel_);  // owned by the panel
};

TEST_F(PictureOnPanel, ThePanelShowsWhereThePictureDoesNotCover) {
  Place(300, 200);
  // Before any load the control paints nothing.
  EXPECT_EQ(Shown(panel_).pixel(150, 100), kFace);  // empty

  Load("tai.bmp", SolidBitmap(200, 100));  // actual size, top-left corner
  QImage shown = Shown(panel_);
  EXPECT_EQ(shown.pixel(0, 0), kRed);
  EXPECT_EQ(shown.pixel(199, 99), kRed);
  // (200, 50) lies just right of the picture and (100, 100) just below it.
  EXPECT_EQ(shown.pixel(200, 50), kFace);
  EXPECT_EQ(shown.pixel(100, 100), kFace);

  control_->SetStretch(true);
  control_->SetProportional(true);
  // The fit scale is the smaller of 300 / 200 = 1.5 and 200 / 100 = 2, giving 300 x 150, and
  // centring puts the top at (200 - 150) / 2 = 25.
  control_->SetCenter(true);  // fit: 300 x 150 at top 25
  EXPECT_EQ(control_->DestinationRect(), QRect(0, 25, 300, 150));
  shown = Shown(panel_);
  EXPECT_EQ(shown.pixel(150, 24), kFace);
  EXPECT_EQ(shown.pixel(150, 25), kRed);
  EXPECT_EQ(shown.pixel(299, 174), kRed);
  EXPECT_EQ(shown.pixel(150, 175), kFace);

  control_->Picture().Clear();
  // After Clear the picture is empty and the panel shows through again.
  EXPECT_TRUE(control_->Picture().Empty());
  EXPECT_EQ(Shown(panel_).pixel(150, 100), kFace);
}

TEST_F(PictureOnPanel, PixelsAreRepeatedNeverBlended) {
  // Rows are stored bottom-up, so the first 8 bytes are the bottom row and the last 8 the top;
  // each row holds 6 bytes of pixels and 2 of padding.
  Load("four.bmp", BitmapFile(2, 2, 24,
                              Bytes({255, 0, 0, 255, 255, 255, 0, 0,  //
                                     0, 0, 255, 0, 255, 0, 0, 0})));
  control_->SetStretch(true);  // fill: each pixel becomes a block of a quarter of the panel
  // Going to 6 x 2 and back to 4 x 6 checks that each resize repaints with fresh blocks: in 6 x 2
  // each block is 3 x 1, and in 4 x 6 it is 2 x 3.
  for (const QSize size : {QSize(4, 6), QSize(6, 2), QSize(4, 6)}) {
    Place(size.width(), size.height());
    const QImage shown = Shown(panel_);
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) {
        const bool left = x < size.width() / 2, top = y < size.height() / 2;
        const QRgb expected = top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
        EXPECT_EQ(shown.pixel(x, y), expected)
            << size.width() << "x" << size.height() << " at " << x << "," << y;
      }
    }
  }
}

// On a screen of ratio 2 a detailed photo shrunk into its rectangle is sampled at the
// device's pixels: no 2 x 2 block repeats one pixel.
TEST_F(PictureOnPanel, PicturesAreSampledAtDevicePixels) {
  constexpr int kWidth = 400, kHeight = 200;
  // Every pixel of the 400 x 200 source has its own colour: red and green take x and y modulo 256,
  // and blue holds x / 256 and y / 256. A repeated source pixel therefore shows up as equal
  // neighbours.
  const auto colour = [](int x, int y) { return qRgb(x % 256, y % 256, x / 256 * 16 + y / 256); };
  std::string pixels;
  // The first stored row is the bottom one, so y counts down; 400 pixels of 3 bytes make 1200
  // bytes, already a multiple of 4, so no padding is added.
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      const QRgb c = colour(x, y);
      pixels += Bytes({static_cast<unsigned>(qBlue(c)), static_cast<unsigned>(qGreen(c)),
                       static_cast<unsigned>(qRed(c))});
    }
  }
  Load("detail.bmp", BitmapFile(kWidth, kHeight, 24, pixels));
  control_->SetStretch(true);  // fill: 150 x 80 logical, 300 x 160 device pixels
  Place(150, 80);
  // Rendering into an image of device pixel ratio 2 makes the panel paint as it would on such a
  // screen.
  QImage shown(300, 160, QImage::Format_RGB32);
  shown.setDevicePixelRatio(2);
  shown.fill(kFace);
  panel_.render(&shown);
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 300; ++x) {
      // Device pixel x has its centre at (x + 0.5) / 300 of the width, which maps to source column
      // (2x + 1) * 400 / 600 rounded down: x = 0 gives 0, x = 1 gives 2 and x = 2 gives 3.
      const QRgb expected = colour((2 * x + 1) * kWidth / 600, (2 * y + 1) * kHeight / 320);
      ASSERT_EQ(shown.pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(PictureOnPanel, AnIconIsDrawnAtItsOwnSizeWithItsMask) {
  Place(40, 40);
  // One 4 x 4 entry of 24-bit pixels, all green; the mask makes the top row transparent.
  std::string dib = U32(40) + U32(4) + U32(8) + U16(1) + U16(24) + std::string(24, '\0');
  for (int i = 0; i < 16; ++i)
    dib += Bytes({0, 255, 0});
  // Mask rows run bottom-up and are padded to 4 bytes, so row 3 is the top row; 0xF0 sets the mask
  // bits of its four pixels, making them transparent.
  for (int row = 0; row < 4; ++row)
    dib += Bytes({row == 3 ? 0xF0u : 0u, 0, 0, 0});
  const std::string icon = Bytes({0, 0, 1, 0, 1, 0, 4, 4, 0, 0, 1, 0, 24, 0}) +
                           U32(static_cast<std::uint32_t>(dib.size())) + U32(22) + dib;
  Load("fish.ico", icon);
  control_->SetStretch(true);
  // Stretch is on, yet the icon stays 4 x 4 in the top-left corner: (4, 3) and (20, 20) show the
  // panel.
  EXPECT_EQ(control_->Picture().Width(), 4);
  const QImage shown = Shown(panel_);
  EXPECT_EQ(shown.pixel(1, 0), kFace);
  EXPECT_EQ(shown.pixel(1, 1), kGreen);
  EXPECT_EQ(shown.pixel(3, 3), kGreen);
  EXPECT_EQ(shown.pixel(4, 3), kFace);
  EXPECT_EQ(shown.pixel(20, 20), kFace);
}

TEST_F(PictureOnPanel, AMetafileIsPlayedIntoTheRectangleShortenedByOnePixel) {
  Place(100, 50);
  // Placeable, box 0,0-200,100 at 96 per inch; a red brush, no pen, a rectangle over the box.
  std::string placeable =
      U32(0x9AC6CDD7) + U16(0) + U16(0) + U16(0) + U16(200) + U16(100) + U16(96) + U32(0);
  // The last 16-bit word of the placeable header is the XOR of all the words before it.
  unsigned sum = 0;
  for (std::size_t i = 0; i < placeable.size(); i += 2)
    sum ^= U16Of(placeable, i);
  placeable += U16(sum);
  const std::string records = U32(7) + U16(0x02FC) + U16(0) + U32(0x0000FF) + U16(0) +  // brush
                              U32(4) + U16(0x012D) + U16(0) +                           // select
                              U32(8) + U16(0x02FA) + U16(5) + U32(0) + U32(0) +         // no pen
                              U32(4) + U16(0x012D) + U16(1) +                           // select
                              U32(7) + U16(0x041B) + U16(100) + U16(200) + U16(0) + U16(0) +
                              U32(3) + U16(0);
  const std::string header = U16(1) + U16(9) + U16(0x300) + U32(0) + U16(2) + U32(8) + U16(0);
  Load("box.wmf", placeable + header + records);
  EXPECT_EQ(control_->Picture().Width(), 200);
  EXPECT_EQ(control_->Picture().Height(), 100);
  control_->SetStretch(true);
  const QImage shown = Shown(panel_);
  // Stretched into the 100 x 50 panel, the drawing covers only columns 0 to 98 and rows 0 to 48,
  // so the last column and the last row show the panel.
  EXPECT_EQ(shown.pixel(0, 0), kRed);
  EXPECT_EQ(shown.pixel(98, 48), kRed);
  EXPECT_EQ(shown.pixel(99, 20), kFace);
  EXPECT_EQ(shown.pixel(20, 49), kFace);
}

TEST_F(PictureOnPanel, AutoSizeHasNoLastingEffectInAFilledPanel) {
  Place(300, 200);
  control_->SetAutoSize(true);
  // Auto-size on a control that fills its panel leaves it at the panel's size, not at the 20 x 10
  // of the picture.
  Load("tai.bmp", SolidBitmap(20, 10));
  EXPECT_EQ(control_->geometry(), QRect(0, 0, 300, 200));
  panel_.show();  // a hidden panel tells of its new size only when it is shown
  // Resizing the shown panel still carries the control along.
  Place(320, 210);
  EXPECT_EQ(control_->geometry(), QRect(0, 0, 320, 210));
}

TEST_F(PictureOnPanel, ADoubleClickCallsTheOwnersHandler) {
  Place(30, 20);
  int clicks = 0;
  control_->SetOnDoubleClick([&] { ++clicks; });
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // The event goes straight to the control, so nothing needs to be shown.
  QCoreApplication::sendEvent(control_, &click);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
