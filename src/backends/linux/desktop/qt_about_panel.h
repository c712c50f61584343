#pragma once

#include <memory>
#include <string>

#include "ports/about_panel.h"

class QDialog;

namespace quillby {

// The About window: the application's icon and name, its version texts and the credits, centred
// in one dialog that is made once and brought back (closing only hides it).
class QtAboutPanel final : public AboutPanel {
 public:
  QtAboutPanel();
  ~QtAboutPanel() override;
  QtAboutPanel(const QtAboutPanel&) = delete;
  QtAboutPanel& operator=(const QtAboutPanel&) = delete;

  void show(const AboutOptions& options) override;

  // "Version 1.2 (7)", "Version 1.2", or empty when there is no version at all.
  static std::string versionLine(const AboutOptions& options);

 private:
  class Window;
  std::unique_ptr<Window> window_;
};

}  // namespace quillby
