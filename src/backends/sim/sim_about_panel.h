#pragma once

#include <vector>

#include "ports/about_panel.h"

namespace quillby {

// Records the options of every showing of the About panel.
class SimAboutPanel : public AboutPanel {
 public:
  void show(const AboutOptions& options) override { shown_.push_back(options); }

  const std::vector<AboutOptions>& shown() const { return shown_; }

 private:
  std::vector<AboutOptions> shown_;
};

}  // namespace quillby
