#pragma once

#include <memory>
#include <string>

#include "backends/linux/desktop/title_bars.h"
#include "ports/about_panel.h"
#include "text/language.h"

class QDialog;

namespace quillby {

// The About window: the application's icon and name, its version texts and the credits, centred
// in one dialog that is made once and brought back (closing only hides it), with a button to the
// license beside Close. Text at the desktop's size, and the room around it the desktop's. Its own
// words (the title, the version line, the buttons) are in language. Its title bar has at most a
// close button: titleBars says who draws it.
class QtAboutPanel final : public AboutPanel {
 public:
  explicit QtAboutPanel(Language language, TitleBars titleBars = TitleBars::desktops);
  ~QtAboutPanel() override;
  QtAboutPanel(const QtAboutPanel&) = delete;
  QtAboutPanel& operator=(const QtAboutPanel&) = delete;

  void show(const AboutOptions& options) override;
  bool offersLicense() const override { return true; }

 private:
  class Window;
  Language language_;
  TitleBars titleBars_;
  std::unique_ptr<Window> window_;
};

}  // namespace quillby
