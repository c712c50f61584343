#include "platform/linux/tray_icon_painter.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <iterator>

namespace quillby {
namespace {

const QColor normalBadge(0x2e, 0x34, 0x36);
const QColor lowBadge(0xd0, 0x1c, 0x1c);
const QColor dimmedBadge(0x6e, 0x6e, 0x6e);
const QColor ink(0xff, 0xff, 0xff);
constexpr qreal dimmedOpacity = 0.45;

// Three digits at 16 px would shrink to a blur at their natural width; glyphs may be drawn up to
// this much taller than wide instead.
constexpr qreal mostStretch = 1.4;

void drawDigits(QPainter& painter, const QRectF& room, const std::string& digits) {
  QFont font;
  font.setStyleHint(QFont::SansSerif);
  font.setWeight(QFont::Bold);
  // A large size: the outline is scaled to the room afterwards, so this only sets its precision.
  font.setPixelSize(100);
  QPainterPath path;
  path.addText(0, 0, font, QString::fromStdString(digits));
  const QRectF bounds = path.boundingRect();
  if (bounds.isEmpty()) return;
  const qreal across = room.width() / bounds.width();
  const qreal down = std::min(room.height() / bounds.height(), across * mostStretch);
  const qreal scaleX = std::min(across, down);
  QTransform fit;
  fit.translate(room.center().x(), room.center().y());
  fit.scale(scaleX, down);
  fit.translate(-bounds.center().x(), -bounds.center().y());
  painter.fillPath(fit.map(path), ink);
}

// Drawn on a unit square mapped onto the room: a headband, two ear cups and a dash between them.
void drawHeadphonesWithDash(QPainter& painter, const QRectF& room) {
  painter.save();
  painter.translate(room.topLeft());
  painter.scale(room.width(), room.height());
  QPen band(ink, 0.12);
  band.setCapStyle(Qt::FlatCap);
  painter.setPen(band);
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(QRectF(0.14, 0.10, 0.72, 0.80), 0, 180 * 16);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawRoundedRect(QRectF(0.04, 0.46, 0.26, 0.46), 0.07, 0.07);
  painter.drawRoundedRect(QRectF(0.70, 0.46, 0.26, 0.46), 0.07, 0.07);
  painter.drawRect(QRectF(0.38, 0.66, 0.24, 0.11));
  painter.restore();
}

}  // namespace

std::string TrayIconPainter::digitsOf(const std::string& title) {
  std::string digits;
  std::copy_if(title.begin(), title.end(), std::back_inserter(digits),
               [](char c) { return c >= '0' && c <= '9'; });
  return digits;
}

QImage TrayIconPainter::paint(const Look& look, int size, qreal devicePixelRatio) {
  const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  const int pixels = std::max(1, qRound(std::max(size, 1) * ratio));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // Drawn in device pixels before the ratio is set, so edges fall on the screen's own grid.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, pixels, pixels);
    const QColor badge = look.low ? lowBadge : look.dimmed ? dimmedBadge : normalBadge;
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge);
    painter.drawRoundedRect(square, pixels * 0.2, pixels * 0.2);

    const std::string digits = digitsOf(look.title);
    if (digits.empty()) {
      const qreal margin = pixels * 0.12;
      drawHeadphonesWithDash(painter, square.adjusted(margin, margin, -margin, -margin));
    } else {
      const qreal side = std::max(1.0, pixels * 0.07);
      const qreal top = pixels * 0.17;
      drawDigits(painter, square.adjusted(side, top, -side, -top), digits);
    }
  }
  if (look.dimmed) {
    // Faded as one layer: fading each shape on its own would let overlaps show through darker.
    QImage faded(image.size(), image.format());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(dimmedOpacity);
    painter.drawImage(0, 0, image);
    painter.end();
    image = faded;
  }
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace quillby
