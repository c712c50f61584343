#pragma once

#include <memory>

#include "ports/text_window.h"

namespace quillby {

// Text windows as a top-level QWidget around a QPlainTextEdit. Closing one only hides it; the
// window lives as long as its holder.
class QtTextWindows final : public TextWindows {
 public:
  std::shared_ptr<TextWindow> make(const TextWindowSettings& settings) override;
};

}  // namespace quillby
