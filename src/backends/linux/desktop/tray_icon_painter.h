#pragma once

#include <QIcon>
#include <QImage>
#include <optional>

namespace quillby {

// Draws the tray icon: most trays show an icon and no text, so the percentage is drawn into it, as
// large as the square allows; without one the icon shows a headphones glyph with a dash. Everything
// sits on a rounded badge of its own, so the icon reads on light and dark panels alike.
class TrayIconPainter {
 public:
  struct Look {
    // The number drawn; none draws the headphones.
    std::optional<int> percent;
    // Red badge: the battery is low.
    bool low = false;
    // Faded: there is nothing current to show (headset off, dongle missing).
    bool dimmed = false;

    friend bool operator==(const Look&, const Look&) = default;
  };

  // A square of size × size device-independent pixels, drawn at the given device pixel ratio: the
  // image has size × ratio pixels a side and carries the ratio.
  static QImage paint(const Look& look, int size, qreal devicePixelRatio);

  // The icon as a tray gets it: drawn afresh at whatever size and pixel density it is asked for,
  // so that no tray shows it scaled. It offers every size from 16 to 64 px, which is what a
  // StatusNotifierItem host chooses among.
  static QIcon icon(const Look& look);

  // The sizes the icon offers, in pixels a side.
  static constexpr int smallestOffered = 16;
  static constexpr int largestOffered = 64;
};

}  // namespace quillby
