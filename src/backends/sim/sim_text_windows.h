#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "ports/text_window.h"

namespace quillby {

// A text window that remembers how it was made and shown.
class SimTextWindow : public TextWindow {
 public:
  explicit SimTextWindow(TextWindowSettings settings) : settings_(std::move(settings)) {}

  void show() override;

  // Scripting: the user closes the window, which only hides it.
  void close() { visible_ = false; }

  const TextWindowSettings& settings() const { return settings_; }
  bool isVisible() const { return visible_; }
  int timesShown() const { return timesShown_; }

 private:
  TextWindowSettings settings_;
  bool visible_ = false;
  int timesShown_ = 0;
};

class SimTextWindows : public TextWindows {
 public:
  std::shared_ptr<TextWindow> make(const TextWindowSettings& settings) override;

  const std::vector<std::shared_ptr<SimTextWindow>>& made() const { return made_; }

 private:
  std::vector<std::shared_ptr<SimTextWindow>> made_;
};

}  // namespace quillby
