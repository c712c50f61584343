// quillby_draw_tray_icon: writes the tray icon as the application draws it, to a picture file
// (PNG keeps its transparency), so that the desktop check can tell the icon a tray shows from the
// one it should show.
// Usage: quillby_draw_tray_icon PERCENT|none SIZE RATIO low|normal|dimmed OUT.png
#include <QImage>
#include <QString>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "backends/linux/desktop/tray_icon_painter.h"

namespace {

constexpr const char* usage =
    "usage: quillby_draw_tray_icon PERCENT|none SIZE RATIO low|normal|dimmed OUT.png\n";

// 0 to 100; nothing when the text is not such a number.
std::optional<int> percentOf(const std::string& text) {
  char* end = nullptr;
  const long percent = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || percent < 0 || percent > 100) return std::nullopt;
  return static_cast<int>(percent);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << usage;
    return 2;
  }
  // "none" draws the headphones.
  const bool headphones = std::string(argv[1]) == "none";
  const std::optional<int> percent = headphones ? std::nullopt : percentOf(argv[1]);
  const int size = std::atoi(argv[2]);
  const double ratio = std::atof(argv[3]);
  const std::string look = argv[4];
  if ((!headphones && !percent) || size < 1 || size > 512 || ratio <= 0 || ratio > 8 ||
      (look != "low" && look != "normal" && look != "dimmed")) {
    std::cerr << usage;
    return 2;
  }
  const QImage icon =
      quillby::TrayIconPainter::paint({percent, look == "low", look == "dimmed"}, size, ratio);
  if (!icon.save(QString::fromLocal8Bit(argv[5]))) {
    std::cerr << "quillby_draw_tray_icon: cannot write " << argv[5] << '\n';
    return 1;
  }
  return 0;
}
