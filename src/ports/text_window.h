#pragma once

#include <memory>
#include <string>

namespace quillby {

// A window with a title that shows one read-only, scrollable plain text, in the platform's
// fixed-width font.
struct TextWindowSettings {
  std::string title;
  std::string text;
  // The size of the text's area, in logical pixels: the desktop scales them for the screen.
  double width = 0;
  double height = 0;
  bool closable = false;
  bool resizable = false;

  bool operator==(const TextWindowSettings&) const = default;
};

// One made window. Closing it only hides it; showing it again brings the same window back.
class TextWindow {
 public:
  virtual ~TextWindow() = default;

  // Brings the window to the front for the user to read, centred on the screen the first time.
  virtual void show() = 0;
};

class TextWindows {
 public:
  virtual ~TextWindows() = default;

  // Makes the window, not yet on screen.
  virtual std::shared_ptr<TextWindow> make(const TextWindowSettings& settings) = 0;
};

}  // namespace quillby
