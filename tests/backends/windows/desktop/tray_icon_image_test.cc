#include "backends/windows/desktop/tray_icon_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quillby {
namespace {

using Look = TrayIconImage::Look;

struct Ink {
  int pixels = 0;           // drawn at least half opaque
  int reddish = 0;          // of those, red well above green and blue
  std::uint32_t alpha = 0;  // the most opaque
  double brightness = 0;    // their mean, unpremultiplied, 0 to 255
  int width = 0;            // the box the drawn pixels span
  int height = 0;
};

Ink inkOf(const std::vector<std::uint32_t>& image, int size) {
  Ink ink;
  int left = size, right = -1, top = size, bottom = -1;
  double sum = 0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint32_t pixel = image[static_cast<std::size_t>(y * size + x)];
      const std::uint32_t alpha = pixel >> 24U;
      ink.alpha = std::max(ink.alpha, alpha);
      if (alpha < 128) continue;
      const auto channel = [&](unsigned shift) {
        return ((pixel >> shift) & 0xFFU) * 255.0 / alpha;
      };
      const double red = channel(16), green = channel(8), blue = channel(0);
      ++ink.pixels;
      if (red > 1.8 * green && red > 1.8 * blue) ++ink.reddish;
      sum += (red + green + blue) / 3;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (ink.pixels > 0) {
    ink.brightness = sum / ink.pixels;
    ink.width = right - left + 1;
    ink.height = bottom - top + 1;
  }
  return ink;
}

// What a person sees at each size the taskbar asks for, on either theme: the number at a size to
// read, in the taskbar's ink, red only when low; the faded dash without a reading.
TEST(TrayIconImageTest, TheNumberFillsTheSquareInTheTaskbarsInkAndRedOnlyWhenLow) {
  for (const int size : {16, 20, 24, 32}) {
    for (const bool light : {false, true}) {
      for (const int percent : {20, 80, 100}) {
        for (const bool low : {false, true}) {
          SCOPED_TRACE(std::to_string(size) + " px, " + (light ? "light" : "dark") + " taskbar, " +
                       std::to_string(percent) + (low ? " low" : ""));
          const auto image = TrayIconImage::pixels({percent, low, false, light}, size);
          ASSERT_EQ(image.size(), static_cast<std::size_t>(size * size));
          const Ink ink = inkOf(image, size);
          EXPECT_EQ(ink.alpha, 255U);
          EXPECT_GT(ink.pixels, size * size / 12);
          // Legible: the digits take most of the square's height and the width they need.
          EXPECT_GE(ink.height, size / 2);
          EXPECT_GE(ink.width, percent == 100 ? size * 2 / 3 : size / 2);
          if (low) {
            EXPECT_GT(ink.reddish, ink.pixels * 9 / 10);
          } else {
            EXPECT_EQ(ink.reddish, 0);
            if (light) {
              EXPECT_LT(ink.brightness, 60);
            } else {
              EXPECT_GT(ink.brightness, 220);
            }
          }
        }
      }
    }
  }
}

TEST(TrayIconImageTest, EachNumberIsDrawnAsItselfAndNoReadingIsAFadedDash) {
  EXPECT_NE(TrayIconImage::pixels({80, false, false, false}, 16),
            TrayIconImage::pixels({20, false, false, false}, 16));
  EXPECT_NE(TrayIconImage::pixels({20, false, false, false}, 16),
            TrayIconImage::pixels({20, true, false, false}, 16));
  for (const bool light : {false, true}) {
    const auto dash = TrayIconImage::pixels({std::nullopt, false, true, light}, 16);
    ASSERT_EQ(dash.size(), 256U);
    std::uint32_t most = 0;
    for (const auto pixel : dash) most = std::max(most, pixel >> 24U);
    // Faded, yet there.
    EXPECT_GT(most, 90U);
    EXPECT_LT(most, 130U);
  }
}

TEST(TrayIconImageTest, TheIconIsOfTheSizeAskedFor) {
  for (const int size : {16, 24, 32}) {
    HICON icon = TrayIconImage::icon({80, false, false, false}, size);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    EXPECT_EQ(bitmap.bmHeight, size);
    EXPECT_EQ(bitmap.bmBitsPixel, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  EXPECT_TRUE(TrayIconImage::pixels({80, false, false, false}, 0).empty());
}

}  // namespace
}  // namespace quillby
