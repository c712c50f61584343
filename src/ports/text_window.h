#pragma once

#include <memory>
#include <string>

#include "ports/font.h"

namespace quillby {

// A window holding one scrollable, plain text view. Every such window has a title bar.
struct TextWindowSettings {
  std::string title;
  double contentWidth = 0;
  double contentHeight = 0;
  bool closable = false;
  bool resizable = false;
  bool miniaturizable = false;
  bool releasedWhenClosed = true;

  std::string text;
  bool editable = true;
  Font font;
  double insetWidth = 0;
  double insetHeight = 0;

  bool operator==(const TextWindowSettings&) const = default;
};

// One made window. Closing it only hides it; showing it again brings the same window back.
class TextWindow {
 public:
  virtual ~TextWindow() = default;

  virtual void center() = 0;
  // Brings the window to the front as the key window.
  virtual void makeKeyAndOrderFront() = 0;
};

class TextWindows {
 public:
  virtual ~TextWindows() = default;

  // Makes the window, not yet on screen.
  virtual std::shared_ptr<TextWindow> make(const TextWindowSettings& settings) = 0;
};

}  // namespace quillby
