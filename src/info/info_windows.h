#pragma once

#include <memory>
#include <string_view>

#include "ports/platform.h"
#include "text/language.h"

namespace quillby {

// The About panel and the License window. Main thread only.
class InfoWindows {
 public:
  // In English; shown in the platform's language. The second for a panel that offers the license
  // itself.
  static const char* const credits;
  static const char* const creditsBesideLicense;
  static const char* const missingLicense;

  // Uses the platform's application, identity, About panel and text windows.
  explicit InfoWindows(Platform platform);

  // Rebuilds the options from the application's identity at each call.
  void showAbout();
  // Makes the window the first time; afterwards shows that same window, text as first read.
  void showLicense();

 private:
  std::string licenseText() const;

  Platform ports_;
  Language language_;
  std::shared_ptr<TextWindow> licenseWindow_;
};

}  // namespace quillby
