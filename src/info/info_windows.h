#pragma once

#include <memory>
#include <string_view>

#include "ports/platform.h"

namespace quillby {

// The About panel and the License window. Main thread only.
class InfoWindows {
 public:
  static const std::string_view credits;
  static const std::string_view missingLicense;

  // Uses the platform's application, identity, files, About panel and text windows.
  explicit InfoWindows(Platform platform);

  // Rebuilds the options from the application's identity at each call.
  void showAbout();
  // Makes the window the first time; afterwards shows that same window, text as first read.
  void showLicense();

 private:
  std::string licenseText() const;

  Platform ports_;
  std::shared_ptr<TextWindow> licenseWindow_;
};

}  // namespace quillby
