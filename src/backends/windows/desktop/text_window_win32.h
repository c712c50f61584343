#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "ports/about_panel.h"
#include "ports/font.h"
#include "ports/text_window.h"
#include "text/language.h"

namespace quillby {

// A top-level window that shows one read-only text, scrollable, in a system font: the License
// window and the About window. Its size is in logical pixels, scaled for its monitor's DPI, again
// when it moves to another. Closing it only hides it.
class TextWindowWin32 final : public TextWindow {
 public:
  struct Look {
    Font font = Font::monospaced(12);
    bool centred = false;
  };

  TextWindowWin32(TextWindowSettings settings, Look look);
  ~TextWindowWin32() override;
  TextWindowWin32(const TextWindowWin32&) = delete;
  TextWindowWin32& operator=(const TextWindowWin32&) = delete;

  void show() override;
  // The text shown from now on.
  void setText(const std::string& text);
  void setTitle(const std::string& title);

  HWND window() const { return window_; }
  LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void create();
  void applyFont(UINT dpi);
  void layout();

  TextWindowSettings settings_;
  Look look_;
  HWND window_ = nullptr;
  HWND edit_ = nullptr;
  HFONT font_ = nullptr;
};

class TextWindowsWin32 final : public TextWindows {
 public:
  std::shared_ptr<TextWindow> make(const TextWindowSettings& settings) override;
};

// The About window: the name, the version line and the credits, centred, in the system's font.
class AboutWindowWin32 final : public AboutPanel {
 public:
  explicit AboutWindowWin32(Language language) : language_(std::move(language)) {}

  void show(const AboutOptions& options) override;

 private:
  Language language_;
  std::unique_ptr<TextWindowWin32> window_;
};

}  // namespace quillby
