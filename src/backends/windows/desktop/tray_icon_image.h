#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace quillby::TrayIconImage {

// Draws the notification area's icon: the percentage alone, as large as the square allows, in the
// taskbar's own ink (white on a dark taskbar, near-black on a light one) and red only when low;
// without a current reading a faded dash. GDI draws the text into a 32-bit DIB section; GDI leaves
// alpha at 0, so the text's coverage becomes the alpha of the ink.
struct Look {
  // The number drawn; none draws the dash.
  std::optional<int> percent;
  bool low = false;
  // Faded: nothing current to show (headset off, dongle missing).
  bool dimmed = false;
  // The taskbar's theme: SystemUsesLightTheme.
  bool lightTaskbar = false;

  friend bool operator==(const Look&, const Look&) = default;
};

// size × size pixels, top row first, each 0xAARRGGBB with its colour premultiplied by its alpha.
std::vector<std::uint32_t> pixels(const Look& look, int size);
// The same as an icon, for Shell_NotifyIconW; the caller destroys it. Null when GDI fails.
HICON icon(const Look& look, int size);

}  // namespace quillby::TrayIconImage
