#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "pictures/ConvexStroke.h"
#include "pictures/MetafilePicture.h"
#include "pictures/MetafilePlayers.h"
#include "pictures/MetafileWorkLimits.h"
#include "pictures/PictureControl.h"
#include "tests/pictures/PictureTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace picture_test;

constexpr QRgb kFace = 0xFFC0C0C0, kPen = 0xFF306090, kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// A placeable pen of `width` logical units and the colour 0xRRGGBB, selected.
std::string WmfPen(unsigned width, std::uint32_t rgb = 0x306090) {
  const std::uint32_t colorRef = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  return WmfRecord(0x02FA, U16(0) + U16(width) + U16(0) + U32(colorRef)) +
         WmfRecord(0x012D, U16(0));
}

std::string WmfEllipse(unsigned left, unsigned top, unsigned right, unsigned bottom) {
  return WmfRecord(0x0418, U16(bottom) + U16(right) + U16(top) + U16(left));
}

// An enhanced pen of `width` pixels on the reference device, in the pen colour, selected.
std::string EmfPen(std::uint32_t width) {
  return EmfRecord(95, U32(1) + U32(0) + U32(0) + U32(0) + U32(0) + U32(0) + U32(width) + U32(0) +
                           U32(0x906030) + U32(0) + U32(0)) +
         EmfRecord(37, U32(1));
}

// A panel of the face colour with the control filling it, the picture stretched over it.
class MetafileOnPanel : public testing::Test {
 protected:
  void SetUp() override {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(kFace));
    panel_.setPalette(palette);
    panel_.setAutoFillBackground(true);
    control_->FillParent(0);
    control_->SetStretch(true);
    panel_.resize(200, 150);
  }

  void Load(const std::string& name, const std::string& bytes) {
    folder_.Write(name, bytes);
    control_->Picture().LoadFromFile(folder_.Path(name));
  }

  // Whether every pixel of the picture's rectangle (shortened by one pixel) is `color`, and
  // the column and row it was shortened by show the panel (which a wide pen may paint too).
  ::testing::AssertionResult Covered(QRgb color, bool edgesShowThePanel = true) {
    const QImage shown = Shown(panel_);
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        const bool inside = x < shown.width() - 1 && y < shown.height() - 1;
        if (!inside && !edgesShowThePanel) continue;
        if (shown.pixel(x, y) != (inside ? color : kFace)) {
          return ::testing::AssertionFailure()
                 << "pixel " << x << ", " << y << " is " << std::hex << shown.pixel(x, y);
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  TempFolder folder_;
  QWidget panel_;
  PictureControl* control_ = new PictureControl(&panel_);  // owned by the panel
};

TEST_F(MetafileOnPanel, APenWiderThanTheFrameStillPaintsAllOfIt) {
  // Box 2000 x 1500 units drawn into 199 x 149 pixels: a unit is about a tenth of a pixel.
  std::string many = WmfPen(32000);
  for (unsigned i = 0; i < 3000; ++i)
    many += WmfEllipse(i * 37 % 2000, i * 53 % 1500, i * 37 % 2000 + 60, i * 53 % 1500 + 40);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"many.wmf", PlaceableMetafile(2000, 1500, 1440, many)},
      // Beside the frame, about a thousand pixels off it: the pen still reaches all of it.
      {"beside.wmf",
       PlaceableMetafile(2000, 1500, 1440, WmfPen(32000) + WmfEllipse(12000, 0, 12100, 100))},
      {"pen.emf",
       EnhancedMetafile(5292, 3969,
                        EmfPen(2000000000) + EmfRecord(42, U32(10) + U32(10) + U32(30) + U32(20)))},
      {"line.emf", EnhancedMetafile(5292, 3969,
                                    EmfPen(2000000000) + EmfRecord(27, U32(5) + U32(5)) +
                                        EmfRecord(54, U32(6) + U32(5)))},
  };
  for (const Case& c : cases) {
    Load(c.name, c.bytes);
    EXPECT_TRUE(Covered(kPen, false)) << c.name;
  }
}

TEST_F(MetafileOnPanel, AWidePenOutOfReachOfTheFramePaintsNothing) {
  // About 3000 pixels off the frame, with half a pen of 1600 pixels.
  Load("far.wmf",
       PlaceableMetafile(2000, 1500, 1440, WmfPen(32000) + WmfEllipse(32000, 0, 32100, 100)));
  EXPECT_TRUE(Covered(kFace));
}

// Rectangles over the whole box in a solid brush of 0xRRGGBB and no pen.
std::string WmfFullRectangles(int count, std::uint32_t rgb) {
  const std::uint32_t colorRef = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  std::string records = WmfRecord(0x02FA, U16(5) + U32(0) + U32(0)) + WmfRecord(0x012D, U16(0)) +
                        WmfRecord(0x02FC, U16(0) + U32(colorRef) + U16(0)) +
                        WmfRecord(0x012D, U16(1)) + WmfRecord(0x01F0, U16(0)) +
                        WmfRecord(0x01F0, U16(1));
  for (int i = 0; i < count; ++i)
    records += WmfRecord(0x041B, U16(100) + U16(200) + U16(0) + U16(0));
  return records;
}

TEST_F(MetafileOnPanel, ShapesBeyondWhatTheFrameCanShowAreNotDrawn) {
  // The frame painted over as often as the playback allows, then once more in another colour.
  panel_.resize(300, 300);  // above the smallest area counted
  const int layers = static_cast<int>(MetafileWorkLimits::kLayers);
  Load("within.wmf",
       PlaceableMetafile(200, 100, 96,
                         WmfFullRectangles(layers - 1, 0xFF0000) + WmfFullRectangles(1, 0x0000FF)));
  EXPECT_TRUE(Covered(kBlue));
  Load("beyond.wmf",
       PlaceableMetafile(200, 100, 96,
                         WmfFullRectangles(layers, 0xFF0000) + WmfFullRectangles(1, 0x0000FF)));
  EXPECT_TRUE(Covered(kRed));
}

TEST_F(MetafileOnPanel, TextTallerThanTwiceTheFramesDiagonalIsNotDrawn) {
  // 200 x 150 units drawn into 199 x 149 pixels, whose diagonal is about 248 pixels.
  const struct {
    int height;  // logical units
    bool drawn;
  } cases[] = {{-300, true}, {-480, true}, {-520, false}, {-5000, false}};
  for (const auto& c : cases) {
    const std::string font =
        WmfRecord(0x02FB, U16(static_cast<unsigned>(c.height) & 0xFFFF) + std::string(16, '\0') +
                              "IPAGothic" + std::string(3, '\0'));
    Load("text.wmf", PlaceableMetafile(200, 150, 96,
                                       font + WmfRecord(0x012D, U16(0)) +
                                           WmfRecord(0x0521, U16(2) + "WW" + U16(10) + U16(10))));
    EXPECT_EQ(static_cast<bool>(Covered(kFace)), !c.drawn) << c.height;
  }
}

TEST_F(MetafileOnPanel, ThePlayingIsKeptForRepaintsAtTheSameSize) {
  std::string records = WmfPen(3);
  for (unsigned i = 0; i < 50; ++i)
    records += WmfEllipse(i * 7, i * 3, i * 7 + 40, i * 3 + 30);
  Load("kept.wmf", PlaceableMetafile(400, 300, 96, records));
  panel_.show();
  const QImage first = Shown(panel_);
  const std::uint64_t before = MetafilePlayingsSoFar();
  for (int i = 0; i < 3; ++i) {
    control_->repaint();
    EXPECT_EQ(Shown(panel_), first);
  }
  EXPECT_EQ(MetafilePlayingsSoFar(), before);
  panel_.resize(220, 160);  // a new size plays once more, and only once
  const QImage resized = Shown(panel_);
  control_->repaint();
  EXPECT_EQ(Shown(panel_), resized);
  EXPECT_EQ(MetafilePlayingsSoFar(), before + 1);
}

TEST_F(MetafileOnPanel, TheKeptPlayingShowsWhatPlayingStraightOntoThePanelShows) {
  std::string records =
      WmfPen(2) + WmfRecord(0x02FC, U16(2) + U32(0x00FF00) + U16(3)) + WmfRecord(0x012D, U16(1));
  for (unsigned i = 0; i < 20; ++i) {
    records += WmfEllipse(i * 17, i * 9, i * 17 + 90, i * 9 + 60);
    records += WmfRecord(0x041B, U16(i * 11 + 20) + U16(i * 19 + 30) + U16(i * 11) + U16(i * 19));
  }
  records += WmfRecord(0x0521, U16(4) + "tai!" + U16(40) + U16(30));
  const std::string file = PlaceableMetafile(400, 300, 96, records);
  for (const bool stretch : {true, false}) {
    control_->SetStretch(stretch);
    Load("shapes.wmf", file);
    const QImage shown = Shown(panel_);
    QImage straight(shown.size(), QImage::Format_RGB32);
    straight.fill(kFace);
    {
      QPainter painter(&straight);
      const QRect destination = control_->DestinationRect();
      PlayPlaceableMetafile(file, painter,
                            QRectF(destination.topLeft(), destination.size() - QSize(1, 1)));
    }
    EXPECT_EQ(shown, straight) << stretch;
  }
}

TEST(ConvexStrokeTest, HoldsWhatIsWithinReachOfTheShapeAndNothingFarther) {
  const QPolygonF square({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)});
  const QPolygonF dot({QPointF(3, 4)});
  const struct {
    const char* name;
    QPolygonF outline;
    double reach;
    QPointF point;
    bool held;
  } cases[] = {
      {"inside", square, 5, QPointF(5, 5), true},
      {"beside an edge", square, 5, QPointF(14.8, 5), true},
      {"beyond an edge", square, 5, QPointF(15.5, 5), false},
      {"beside a corner", square, 5, QPointF(13.4, 13.4), true},
      {"beyond a corner", square, 5, QPointF(14, 14), false},
      {"below a dot", dot, 1000, QPointF(3, 1005), false},
      {"near a dot", dot, 1000, QPointF(3 + 706, 4 - 706), true},
      {"off a dot", dot, 1000, QPointF(3 + 709, 4 - 709), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvexStroke(c.outline, c.reach).containsPoint(c.point, Qt::OddEvenFill), c.held)
        << c.name;
  }
}

TEST(MetafileWorkLimitsTest, ShapesOffTheAreaDoNotReachIt) {
  const MetafileWorkLimits limits(QRectF(0, 0, 100, 50));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    QRectF bounds;
    bool reaches;
  } cases[] = {
      {QRectF(10, 10, 5, 5), true},       {QRectF(-50, -50, 60, 60), true},
      {QRectF(101, 0, 10, 10), false},    {QRectF(0, 51, 10, 10), false},
      {QRectF(-20, -20, 10, 10), false},  {QRectF(-1e300, -1e300, 2e300, 2e300), true},
      {QRectF(nan, nan, nan, nan), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(limits.Reaches(c.bounds), c.reaches) << c.bounds.x() << ", " << c.bounds.y();
}

TEST(MetafileWorkLimitsTest, AWidePenIsNarrowedToWhatReachesTheFarthestCorner) {
  const MetafileWorkLimits limits(QRectF(0, 0, 100, 100));
  // From the area's corner 0, 100 to the outline's corner 300, 0.
  EXPECT_DOUBLE_EQ(limits.WidestPen(QRectF(200, 0, 100, 100)), 4 * std::hypot(300, 100) + 4);
  EXPECT_DOUBLE_EQ(limits.WidestPen(QRectF(40, 40, 20, 20)), 4 * std::hypot(60, 60) + 4);
}

TEST(MetafileWorkLimitsTest, ThePlayingEndsOnceItsShareIsDone) {
  const QRectF area(0, 0, 1000, 1000);
  const auto layers = static_cast<std::uint64_t>(MetafileWorkLimits::kLayers);
  const struct {
    const char* name;
    QRectF bounds;
    std::uint64_t work;
    std::uint64_t taken;  // before the first refusal
  } cases[] = {
      {"whole area", QRectF(-10, -10, 2000, 2000), 1, layers},
      {"a tenth of it", QRectF(0, 0, 1000, 100), 1, layers * 10},
      {"a pixel", QRectF(5, 5, 1, 1), 1, MetafileWorkLimits::kMostWork},
      {"a pixel's ellipse", QRectF(5, 5, 1, 1), MetafileWorkLimits::kCurvedShapeWork,
       MetafileWorkLimits::kMostWork / MetafileWorkLimits::kCurvedShapeWork},
  };
  for (const auto& c : cases) {
    MetafileWorkLimits limits(area);
    std::uint64_t taken = 0;
    while (taken <= c.taken && limits.Take(limits.PixelsWithin(c.bounds), c.work))
      ++taken;
    EXPECT_EQ(taken, c.taken) << c.name;
    EXPECT_TRUE(limits.Spent()) << c.name;
    EXPECT_FALSE(limits.Take(1, 1)) << c.name;
  }
}

TEST(MetafileWorkLimitsTest, APenIsCountedAlongItsLineAsFarAsTheAreaShowsIt) {
  // A perimeter of 1400 pixels, a diagonal of 500, 120000 pixels.
  const MetafileWorkLimits limits(QRectF(0, 0, 300, 400));
  EXPECT_DOUBLE_EQ(limits.PixelsAlong(100, 3), 103 * 3);
  EXPECT_DOUBLE_EQ(limits.PixelsAlong(100, 0), 101);       // a hairline still paints
  EXPECT_DOUBLE_EQ(limits.PixelsAlong(1e9, 2), 1402 * 2);  // cut at the perimeter
  EXPECT_DOUBLE_EQ(limits.PixelsAlong(10, 1e12), 120000);  // and at the whole area
  EXPECT_DOUBLE_EQ(limits.PixelsAlong(1e300, 1e300), 120000);
}

}  // namespace
