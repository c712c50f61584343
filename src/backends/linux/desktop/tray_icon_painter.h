#pragma once

#include <QImage>
#include <string>

namespace quillby {

// Draws the tray icon: most trays show an icon and no text, so the status title is drawn into it.
// A title with a number shows the number alone, as large as the square allows; one without shows
// a headphones glyph with a dash. Everything sits on a rounded badge of its own, so the icon reads
// on light and dark panels alike.
class TrayIconPainter {
 public:
  struct Look {
    std::string title;
    // Red badge: the battery is low.
    bool low = false;
    // Faded: there is nothing current to show (headset off, dongle missing).
    bool dimmed = false;
  };

  // A square of size × size device-independent pixels, drawn at the given device pixel ratio: the
  // image has size × ratio pixels a side and carries the ratio.
  static QImage paint(const Look& look, int size, qreal devicePixelRatio);

  // The digits of the title, which the icon shows; empty when it has none.
  static std::string digitsOf(const std::string& title);
};

}  // namespace quillby
