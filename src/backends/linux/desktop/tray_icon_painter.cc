#include "backends/linux/desktop/tray_icon_painter.h"

#include <QColor>
#include <QIconEngine>
#include <QLibraryInfo>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QVersionNumber>
#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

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

// The digits are our own strokes rather than a font's outlines: crisp at 16 px, the same on every
// desktop, there when no font is installed, and without a text engine in the process just for an
// icon. A glyph is drawn in a box 5 wide and 9 high; strokes are 1.5 wide.
constexpr qreal glyphWidth = 5, glyphGap = 1.1, strokeWidth = 1.55;
constexpr qreal left = strokeWidth / 2, right = glyphWidth - strokeWidth / 2;
constexpr qreal top = strokeWidth / 2, bottom = 9 - strokeWidth / 2;
constexpr qreal centre = glyphWidth / 2, middle = 4.5;

// The centre lines of a digit's strokes.
// NOLINTNEXTLINE(readability-function-size): one case per digit, each a short list of strokes
QPainterPath glyph(char digit) {
  QPainterPath path;
  const QRectF whole(left, top, right - left, bottom - top);
  const QRectF upper(left, top, right - left, middle - top + 0.2);
  const QRectF lower(left, middle - 0.6, right - left, bottom - middle + 0.6);
  switch (digit) {
    case '0':
      path.addRoundedRect(whole, 1.9, 1.9);
      break;
    case '1':
      path.moveTo(0.9, 2.3);
      path.lineTo(3.1, top);
      path.lineTo(3.1, bottom);
      break;
    case '2': {
      const QRectF bow = upper.adjusted(0, 0, 0, 0.4);
      path.arcMoveTo(bow, 165);
      path.arcTo(bow, 165, -195);
      path.lineTo(left, bottom);
      path.lineTo(right + 0.2, bottom);
      break;
    }
    case '3':
      path.moveTo(left, top);
      path.lineTo(right, top);
      path.lineTo(centre, middle - 0.6);
      path.arcTo(lower, 90, -250);
      break;
    case '4':
      path.moveTo(3.5, bottom);
      path.lineTo(3.5, top);
      path.lineTo(left, 6.1);
      path.lineTo(right + 0.2, 6.1);
      break;
    case '5':
      path.moveTo(right, top);
      path.lineTo(left + 0.15, top);
      path.lineTo(left, middle - 0.1);
      path.arcTo(lower, 140, -280);
      break;
    case '6':
      path.addEllipse(lower);
      path.moveTo(left, lower.center().y());
      path.cubicTo(left, 2.2, 2.0, top, right - 0.3, top);
      break;
    case '7':
      path.moveTo(left - 0.2, top);
      path.lineTo(right, top);
      path.lineTo(1.7, bottom);
      break;
    case '8':
      path.addEllipse(upper.adjusted(0.3, 0, -0.3, -0.2));
      path.addEllipse(lower.adjusted(0, 0.4, 0, 0));
      break;
    case '9': {
      const QRectF bowl(left, top, right - left, bottom - middle + 0.6);
      path.addEllipse(bowl);
      path.moveTo(right, bowl.center().y());
      path.cubicTo(right, 6.8, 3.0, bottom, left + 0.3, bottom);
      break;
    }
    default:
      break;
  }
  return path;
}

void drawDigits(QPainter& painter, const QRectF& room, const std::string& digits) {
  QPainterPath lines;
  qreal x = 0;
  for (const char digit : digits) {
    lines.addPath(glyph(digit).translated(x, 0));
    x += glyphWidth + glyphGap;
  }
  QPainterPathStroker stroker;
  stroker.setWidth(strokeWidth);
  stroker.setCapStyle(Qt::FlatCap);
  stroker.setJoinStyle(Qt::MiterJoin);
  QPainterPath path = stroker.createStroke(lines);
  path.setFillRule(Qt::WindingFill);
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

// Draws the look for each request rather than scaling a stored picture: trays ask for sizes and
// densities of their own (22 px at 1.5 is 33 device pixels), and a picture scaled to them blurs.
class TrayIconEngine final : public QIconEngine {
 public:
  explicit TrayIconEngine(TrayIconPainter::Look look) : look_(look) {}

  QIconEngine* clone() const override { return new TrayIconEngine(look_); }
  QString key() const override { return QStringLiteral("quillby-tray"); }
  bool isNull() override { return false; }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode /*mode*/,
             QIcon::State /*state*/) override {
    const int side = std::min(rect.width(), rect.height());
    if (side < 1) return;
    const QImage image =
        TrayIconPainter::paint(look_, side, painter->device()->devicePixelRatioF());
    const QPoint corner(rect.x() + (rect.width() - side) / 2,
                        rect.y() + (rect.height() - side) / 2);
    painter->drawImage(QRect(corner, QSize(side, side)), image);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1);
  }

  // Qt 6.8 asks in device-independent pixels, with the scale beside them (16 at 1.25 is a picture
  // of 20 pixels); Qt before it asked in device pixels already (20 at 1.25). The library that runs
  // decides, whichever the program was built with.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/,
                       qreal scale) override {
    const int side = std::min(size.width(), size.height());
    if (side < 1) return {};
    static const bool deviceIndependent = QLibraryInfo::version() >= QVersionNumber(6, 8);
    QImage image = TrayIconPainter::paint(look_, side, deviceIndependent ? scale : 1);
    image.setDevicePixelRatio(scale);
    return QPixmap::fromImage(std::move(image));
  }

  QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
    const int side = std::min(size.width(), size.height());
    return {side, side};
  }

  QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
    QList<QSize> sizes;
    for (int side = TrayIconPainter::smallestOffered; side <= TrayIconPainter::largestOffered;
         ++side) {
      sizes.append(QSize(side, side));
    }
    return sizes;
  }

 private:
  TrayIconPainter::Look look_;
};

}  // namespace

QIcon TrayIconPainter::icon(const Look& look) {
  return QIcon(new TrayIconEngine(look));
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

    if (!look.percent) {
      const qreal margin = pixels * 0.12;
      drawHeadphonesWithDash(painter, square.adjusted(margin, margin, -margin, -margin));
    } else {
      const qreal side = std::max(1.0, pixels * 0.07);
      const qreal inset = pixels * 0.17;
      drawDigits(painter, square.adjusted(side, inset, -side, -inset),
                 std::to_string(*look.percent));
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
