#pragma once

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
};

}  // namespace quillby
