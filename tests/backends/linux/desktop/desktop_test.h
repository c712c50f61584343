#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <memory>

namespace quillby {

// A QApplication for each test, on Qt's offscreen platform: no display needed, nothing pops up.
class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "desktop_test";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quillby"));
    QApplication::setQuitOnLastWindowClosed(false);
  }

 private:
  std::unique_ptr<QApplication> application_;
};

// What a person would call red: strong red, little green and blue, not see-through.
inline bool isRed(QColor colour) {
  return colour.alpha() > 128 && colour.red() > 150 && colour.green() < 90 && colour.blue() < 90;
}

inline int redPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += isRed(image.pixelColor(x, y)) ? 1 : 0;
  }
  return count;
}

}  // namespace quillby
