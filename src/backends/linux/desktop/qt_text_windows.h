#pragma once

#include <memory>
#include <utility>

#include "ports/text_window.h"
#include "text/language.h"

namespace quillby {

// Text windows as a top-level QWidget around a QPlainTextEdit. Closing one only hides it; the
// window lives as long as its holder.
// A window that can be closed has a Close button under its text too, in language.
class QtTextWindows final : public TextWindows {
 public:
  explicit QtTextWindows(Language language = {}) : language_(std::move(language)) {}

  std::shared_ptr<TextWindow> make(const TextWindowSettings& settings) override;

 private:
  Language language_;
};

}  // namespace quillby
