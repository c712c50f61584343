/*
 * Paints tray icons off screen with TrayIconPainter and judges them by their pixels, without
 * stored reference pictures. A look, made of an optional percentage, a low flag and a dimmed flag,
 * goes in with a side and a pixel density, and an image comes out. Small helpers reduce that image
 * to a rectangle or a number: where the ink lies, how opaque it gets, how far it stands off the
 * badge. The last two tests hold the QIcon built from a look to the same pixels as a direct paint.
 */
#include "backends/linux/desktop/tray_icon_painter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <optional>
#include <string>

#include "desktop_test.h"

namespace quillby {
namespace {

using TrayIconPainterTest = DesktopTest;

// The bright ink of the digits or the glyph, drawn on the darker badge.
bool isInk(QColor colour) {
  return colour.alpha() > 200 && colour.lightness() > 160;
}

// A null QRect united with another gives that other, so the first ink pixel sets the bounds and
// later ones widen them. An image without ink yields a null rectangle of width and height 0, which
// fails the size checks of the callers.
QRect inkBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (isInk(image.pixelColor(x, y))) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

int highestAlpha(const QImage& image) {
  int highest = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x)
      highest = std::max(highest, image.pixelColor(x, y).alpha());
  }
  return highest;
}

// The widest spread of lightness among the opaque-ish pixels: how well ink stands off the badge.
int contrast(const QImage& image) {
  int darkest = 255, lightest = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() == 0) continue;
      // Against a white panel, as the eye would see it.
      const double a = pixel.alphaF();
      // Fading moves dark pixels towards the panel's white: lightness 40 counts as 40 when opaque
      // but as about 147 at half alpha, while white stays 255. The spread then shrinks from 215 to
      // about 108.
      const int seen = static_cast<int>(pixel.lightness() * a + 255 * (1 - a));
      darkest = std::min(darkest, seen);
      lightest = std::max(lightest, seen);
    }
  }
  return lightest - darkest;
}

TEST_F(TrayIconPainterTest, IsRedExactlyWhenTheDisplaySaysLow) {
  struct Case {
    std::optional<int> percent;
    bool low;
    bool dimmed;
    bool red;
  };
  const Case cases[] = {
      {20, true, false, true},
      {10, true, false, true},
      {30, false, false, false},
      {100, false, false, false},
      {std::nullopt, false, true, false},
  };
  for (const auto& c : cases) {
    for (const int size : {16, 22, 32, 48}) {
      const QImage icon = TrayIconPainter::paint({c.percent, c.low, c.dimmed}, size, 1);
      // Two booleans are compared, so a stray red pixel on a normal icon fails just as a low icon
      // without red does. The -1 merely labels the case without a number.
      EXPECT_EQ(redPixels(icon) > 0, c.red) << c.percent.value_or(-1) << " at " << size;
    }
  }
}

TEST_F(TrayIconPainterTest, DimmedIconIsFainterThanTheSameIconAwake) {
  // One look without a number and one with digits, since the two are different drawings and both
  // have to fade.
  for (const std::optional<int> percent : {std::optional<int>(), std::optional<int>(80)}) {
    const QImage awake = TrayIconPainter::paint({percent, false, false}, 32, 1);
    const QImage dimmed = TrayIconPainter::paint({percent, false, true}, 32, 1);
    EXPECT_EQ(highestAlpha(awake), 255) << percent.value_or(-1);
    EXPECT_LT(highestAlpha(dimmed), 160) << percent.value_or(-1);
    EXPECT_LT(contrast(dimmed), contrast(awake) / 2) << percent.value_or(-1);
  }
}

TEST_F(TrayIconPainterTest, DigitsFillTheIconAtEveryTraySize) {
  for (const int size : {16, 22, 32, 48}) {
    for (const int percent : {80, 100, 10}) {
      const QImage icon = TrayIconPainter::paint({percent, false, false}, size, 1);
      const QRect ink = inkBounds(icon);
      // Integer arithmetic rounds the floor down: at 16 px the ink must be at least 9 wide and 6
      // high, at 22 px 13 and 8.
      EXPECT_GE(ink.width(), size * 6 / 10) << percent << " at " << size;
      EXPECT_GE(ink.height(), size * 4 / 10) << percent << " at " << size;
      // The scan cannot leave the image, so this fails on an image larger than asked or on one
      // without ink, as a null rectangle is contained in nothing.
      EXPECT_TRUE(QRect(0, 0, size, size).contains(ink)) << percent << " at " << size;
    }
  }
}

TEST_F(TrayIconPainterTest, DifferentNumbersLookDifferentAtEveryTraySize) {
  for (const int size : {16, 22, 32, 48}) {
    const QImage eighty = TrayIconPainter::paint({80, false, false}, size, 1);
    // Passed as not low, so the red of a low badge cannot be what tells 20 from 80; the first
    // digit has to.
    const QImage twenty = TrayIconPainter::paint({20, false, false}, size, 1);
    const QImage ninety = TrayIconPainter::paint({90, false, false}, size, 1);
    EXPECT_NE(eighty, twenty) << size;
    EXPECT_NE(eighty, ninety) << size;
  }
}

TEST_F(TrayIconPainterTest, WithoutANumberItShowsTheHeadphonesAcrossTheIcon) {
  const QImage none = TrayIconPainter::paint({std::nullopt, false, false}, 32, 1);
  const QRect ink = inkBounds(none);
  EXPECT_GE(ink.width(), 32 * 6 / 10);
  EXPECT_GE(ink.height(), 32 * 6 / 10);
  // A missing percentage must not be drawn as if it were zero.
  EXPECT_NE(none, TrayIconPainter::paint({0, false, false}, 32, 1));
}

TEST_F(TrayIconPainterTest, DoubleDensityIsDrawnAtFullResolution) {
  for (const int size : {16, 22}) {
    const QImage sharp = TrayIconPainter::paint({80, false, false}, size, 2);
    EXPECT_EQ(sharp.width(), size * 2);
    EXPECT_EQ(sharp.height(), size * 2);
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    // The same pixels as a native icon of twice the size, not an enlargement of the small one.
    QImage native = TrayIconPainter::paint({80, false, false}, size * 2, 1);
    native.setDevicePixelRatio(2);
    EXPECT_EQ(sharp, native) << size;
    // The counterpart of the check above: a smoothly scaled small icon has the right dimensions
    // too, so size alone would not tell it from a sharp one.
    QImage enlarged =
        TrayIconPainter::paint({80, false, false}, size, 1)
            .scaled(size * 2, size * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    enlarged.setDevicePixelRatio(2);
    EXPECT_NE(sharp, enlarged) << size;
  }
}

// The digits are drawn from our own strokes: a desktop's font, or none installed, changes nothing.
TEST_F(TrayIconPainterTest, DigitsLookTheSameWhateverTheDesktopsFont) {
  // The font belongs to the whole application, so it is put back before the comparison and later
  // tests see it unchanged.
  const QFont before = QGuiApplication::font();
  const QImage plain = TrayIconPainter::paint({80, false, false}, 22, 1);
  QFont odd(QStringLiteral("DejaVu Serif"), 31);
  odd.setItalic(true);
  QGuiApplication::setFont(odd);
  const QImage withOddFont = TrayIconPainter::paint({80, false, false}, 22, 1);
  QGuiApplication::setFont(before);
  EXPECT_EQ(plain, withOddFont);
}

TEST_F(TrayIconPainterTest, EveryDigitHasInkOfItsOwn) {
  for (const int size : {22, 32, 48}) {
    for (int digit = 0; digit <= 9; ++digit) {
      const QImage icon = TrayIconPainter::paint({digit, false, false}, size, 1);
      EXPECT_GE(inkBounds(icon).height(), size * 4 / 10) << digit << " at " << size;
      // Looking at smaller digits only meets each of the 45 pairs once per size.
      for (int other = 0; other < digit; ++other) {
        EXPECT_NE(icon, TrayIconPainter::paint({other, false, false}, size, 1))
            << digit << " looks like " << other << " at " << size;
      }
    }
  }
}

// Image equality also looks at the pixel format, and a pixmap may hand back another one than the
// painter's. Bringing both sides to one format and ratio leaves just the pixels to compare; the
// parameter is a copy, so the caller's image keeps its own.
QImage comparable(QImage image) {
  image.setDevicePixelRatio(1);
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A host that scales a picture of another size blurs the strokes; the icon is drawn at the size
// and density each asks for instead, as a StatusNotifierItem host picks among the sizes offered.
TEST_F(TrayIconPainterTest, TheIconIsDrawnAtEverySizeAndDensityATrayAsksFor) {
  for (const auto& look :
       {TrayIconPainter::Look{80, false, false}, TrayIconPainter::Look{20, true, false},
        TrayIconPainter::Look{std::nullopt, false, true}}) {
    const QIcon icon = TrayIconPainter::icon(look);
    QList<QSize> sides;
    for (int side = 16; side <= 64; ++side) sides.append(QSize(side, side));
    EXPECT_EQ(icon.availableSizes(), sides);
    for (int side = 16; side <= 64; ++side) {
      // Fractional ratios give sides that are not whole, such as 17 at 1.5 = 25.5, so the icon and
      // the painter have to round alike for the sizes to match.
      for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        const QImage drawn = TrayIconPainter::paint(look, side, ratio);
        const QPixmap given = icon.pixmap(QSize(side, side), ratio);
        ASSERT_EQ(given.size(), drawn.size())
            << look.percent.value_or(-1) << ' ' << side << " at " << ratio;
        EXPECT_EQ(comparable(given.toImage()), comparable(drawn))
            << look.percent.value_or(-1) << ' ' << side << " at " << ratio;
      }
    }
  }
}

// An XEmbed tray paints the icon into its own window, at the window's size and density.
TEST_F(TrayIconPainterTest, TheIconPaintsItselfAtTheTraysSizeAndDensity) {
  const TrayIconPainter::Look look{80, false, false};
  for (const int side : {22, 30, 48}) {
    for (const qreal ratio : {1.0, 2.0}) {
      const int pixels = qRound(side * ratio);
      QImage window(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
      window.setDevicePixelRatio(ratio);
      // A new QImage holds undefined pixels, and the icon is blended over whatever is there.
      window.fill(Qt::transparent);
      QPainter painter(&window);
      TrayIconPainter::icon(look).paint(&painter, QRect(0, 0, side, side));
      painter.end();
      EXPECT_EQ(comparable(window), comparable(TrayIconPainter::paint(look, side, ratio)))
          << side << " at " << ratio;
    }
  }
}

}  // namespace
}  // namespace quillby
