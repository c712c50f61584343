/*
 * Renders the tray picture in two stages. GDI first draws a number or a dash in white on black
 * into an off-screen square, and the brightness of each pixel is then read as coverage and turned
 * into the alpha of a single ink colour. pixels() returns that result as plain numbers, and icon()
 * copies them into a second bitmap from which Windows makes the icon. A failure to set up the
 * drawing surface travels as an empty vector from pixels() and becomes a null icon.
 */
#include "backends/windows/desktop/tray_icon_image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace quillby::TrayIconImage {
namespace {

// Red sits in the high byte, as in the finished pixels: rgb(0xC4, 0x2B, 0x1C) is 0xC42B1C. GDI's
// own RGB macro has the opposite order, so the two must not be mixed.
constexpr std::uint32_t rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return (red << 16U) | (green << 8U) | blue;
}

// Windows' own inks for the taskbar's text, and a red for each that reads on it.
constexpr std::uint32_t darkTaskbarInk = rgb(0xFF, 0xFF, 0xFF);
constexpr std::uint32_t lightTaskbarInk = rgb(0x1A, 0x1A, 0x1A);
constexpr std::uint32_t darkTaskbarRed = rgb(0xFF, 0x4D, 0x4D);
constexpr std::uint32_t lightTaskbarRed = rgb(0xC4, 0x2B, 0x1C);
constexpr double dimmedOpacity = 0.45;

std::uint32_t inkOf(const Look& look) {
  // Low decides before the plain ink does; dimming plays no part here and is applied later through
  // the alpha.
  if (look.low) return look.lightTaskbar ? lightTaskbarRed : darkTaskbarRed;
  return look.lightTaskbar ? lightTaskbarInk : darkTaskbarInk;
}

// A 32-bit top-down bitmap of size × size.
BITMAPINFO squareBitmap(int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a pixel the rows need no padding, so the memory can be walked as one flat array of
  // size * size values.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A bitmap the size of the icon that GDI draws into: white on black, top row first.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  std::uint32_t* bits = nullptr;

  explicit Canvas(int size) : dc(CreateCompatibleDC(nullptr)) {
    const BITMAPINFO info = squareBitmap(size);
    void* memory = nullptr;
    // The pixel memory belongs to the bitmap and goes away with it; bits must not be freed or used
    // after the Canvas.
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = static_cast<std::uint32_t*>(memory);
    if (dc != nullptr && bitmap != nullptr) previous = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    // A bitmap cannot be deleted properly while it is selected into a DC, so the earlier one is
    // put back first.
    if (previous != nullptr) SelectObject(dc, previous);
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (dc != nullptr) DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool ready() const { return bits != nullptr && previous != nullptr; }
};

HFONT digitsFont(int height, int width) {
  // A width of 0 lets GDI choose the natural proportions. ANTIALIASED_QUALITY asks for grey
  // smoothing; ClearType would give the colour channels different values, which could not be read
  // as one coverage.
  return CreateFontW(-height, width, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                     VARIABLE_PITCH | FF_SWISS, L"Segoe UI");
}

// The number as large as the square takes: the full height, narrowed where three digits would
// not fit across.
void drawNumber(HDC dc, int size, int number) {
  const std::wstring text = std::to_wstring(number);
  // Digits do not fill a font's whole height, so the font is a quarter taller than the square: 20
  // for a size of 16.
  const int height = size + size / 4;
  HFONT font = digitsFont(height, 0);
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  if (extent.cx > size) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Scales the average character width by the overshoot: with a size of 16, a text 33 wide and
    // an average of 11, 11 * 16 / 33 gives 5. The minimum of 1 matters because 0 would bring back
    // the natural width.
    const int width = std::max(1, static_cast<int>(metrics.tmAveCharWidth * size / extent.cx));
    // The font must leave the DC before it is deleted.
    SelectObject(dc, previous);
    DeleteObject(font);
    font = digitsFont(height, width);
    previous = SelectObject(dc, font);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
  RECT square{0, 0, size, size};
  // DT_VCENTER works only together with DT_SINGLELINE. DT_NOCLIP lets the line, taller than the
  // square, overhang it evenly.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &square,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  SelectObject(dc, previous);
  DeleteObject(font);
}

// No reading: a dash across the middle.
void drawDash(HDC dc, int size) {
  const int thickness = std::max(2, size / 8);
  // Right and bottom are exclusive: a size of 16 gives a bar from 4 to 12 across and from 7 to 9
  // down.
  const RECT bar{size / 4, (size - thickness) / 2, size - size / 4, (size + thickness) / 2};
  HBRUSH white = CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
  FillRect(dc, &bar, white);
  DeleteObject(white);
}

}  // namespace

std::vector<std::uint32_t> pixels(const Look& look, int size) {
  std::vector<std::uint32_t> out;
  if (size <= 0) return out;
  Canvas canvas(size);
  if (!canvas.ready()) return out;
  const auto count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
  std::fill(canvas.bits, canvas.bits + count, 0U);
  if (look.percent) {
    drawNumber(canvas.dc, size, *look.percent);
  } else {
    drawDash(canvas.dc, size);
  }
  // GDI may batch its drawing; it has to be finished before the memory is read directly.
  GdiFlush();

  const std::uint32_t ink = inkOf(look);
  const double opacity = look.dimmed ? dimmedOpacity : 1.0;
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t drawn = canvas.bits[i];
    // Grey antialiasing: every channel holds the coverage; the largest is the safest reading.
    const std::uint32_t coverage =
        std::max({(drawn >> 16U) & 0xFFU, (drawn >> 8U) & 0xFFU, drawn & 0xFFU});
    // Full coverage of 255 becomes 115 when dimmed (114.75 rounded).
    const auto alpha = static_cast<std::uint32_t>(std::lround(coverage * opacity));
    const auto premultiplied = [&](unsigned shift) {
      // Adding 127 rounds to the nearest value: a channel of 77 at alpha 128 gives 9983 / 255 =
      // 39. The result never exceeds alpha, as premultiplied colour requires.
      return (((ink >> shift) & 0xFFU) * alpha + 127) / 255;
    };
    out[i] =
        (alpha << 24U) | (premultiplied(16) << 16U) | (premultiplied(8) << 8U) | premultiplied(0);
  }
  return out;
}

HICON icon(const Look& look, int size) {
  const auto image = pixels(look, size);
  if (image.empty()) return nullptr;
  const BITMAPINFO info = squareBitmap(size);
  void* memory = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr) return nullptr;
  std::copy(image.begin(), image.end(), static_cast<std::uint32_t*>(memory));
  // The alpha channel decides; the mask is there because an icon must have one.
  const std::vector<BYTE> clear(static_cast<std::size_t>((size + 15) / 16 * 2 * size), 0);
  HBITMAP mask = CreateBitmap(size, size, 1, 1, clear.data());
  ICONINFO parts{};
  parts.fIcon = TRUE;
  parts.hbmColor = colour;
  parts.hbmMask = mask;
  HICON made = CreateIconIndirect(&parts);
  // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it succeeded.
  DeleteObject(colour);
  DeleteObject(mask);
  return made;
}

}  // namespace quillby::TrayIconImage
