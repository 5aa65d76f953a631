/*
 * Checks that a Panel's bevel of one or two pixels fills its outermost rows and columns, with
 * highlight on the left and top and shadow on the right and bottom, and the teal face just inside.
 */
#include <QImage>

#include <gtest/gtest.h>

#include "controls/Panel.h"
#include "controls/SystemColors.h"

TEST(Panel, TheBevelRunsToTheOuterEdges) {
  for (const int bevel : {1, 2}) {
    Panel panel(nullptr, system_colors::Teal(), bevel);
    panel.resize(40, 20);
    const QImage image = panel.grab().toImage();
    const auto colour = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    for (int i = 0; i < bevel; ++i) {
      EXPECT_EQ(colour(i, 10), system_colors::Highlight()) << bevel << " left " << i;
      EXPECT_EQ(colour(20, i), system_colors::Highlight()) << bevel << " top " << i;
      EXPECT_EQ(colour(39 - i, 10), system_colors::Shadow()) << bevel << " right " << i;
      EXPECT_EQ(colour(20, 19 - i), system_colors::Shadow()) << bevel << " bottom " << i;
    }
    // On the 40 by 20 panel, the first face pixel inward is at x 39 − bevel and y 19 − bevel, so a
    // bevel of 2 checks column 37 and row 17.
    EXPECT_EQ(colour(39 - bevel, 10), system_colors::Teal()) << bevel;
    EXPECT_EQ(colour(20, 19 - bevel), system_colors::Teal()) << bevel;
    EXPECT_EQ(colour(bevel, bevel), system_colors::Teal()) << bevel;
  }
}
