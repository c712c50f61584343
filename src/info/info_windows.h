#pragma once

#include <memory>
#include <string_view>

#include "ports/about_panel.h"
#include "ports/app_bundle.h"
#include "ports/application.h"
#include "ports/file_system.h"
#include "ports/text_window.h"

namespace quillby {

// The About panel and the License window. Main thread only.
class InfoWindows {
 public:
  struct Ports {
    std::shared_ptr<Application> application;
    std::shared_ptr<AppBundle> bundle;
    std::shared_ptr<FileSystem> files;
    std::shared_ptr<AboutPanel> aboutPanel;
    std::shared_ptr<TextWindows> windows;
  };

  static const std::string_view credits;
  static const std::string_view missingLicense;

  explicit InfoWindows(Ports ports);

  // Rebuilds the options from the bundle at each call.
  void showAbout();
  // Makes the window the first time; afterwards shows that same window, text as first read.
  void showLicense();

 private:
  std::string licenseText() const;

  Ports ports_;
  std::shared_ptr<TextWindow> licenseWindow_;
};

}  // namespace quillby
