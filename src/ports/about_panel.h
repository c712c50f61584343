#pragma once

#include <functional>
#include <string>

#include "ports/font.h"

namespace quillby {

// The credits of the About panel: one text whose whole range carries these attributes, in the
// colour the desktop gives a label's text.
struct AboutCredits {
  enum class Alignment { left, centred, right };

  std::string text;
  Font font;
  Alignment alignment = Alignment::left;

  bool operator==(const AboutCredits&) const = default;
};

// Exactly the options the application passes; the panel fills in everything else itself.
struct AboutOptions {
  AboutCredits credits;
  std::string applicationVersion;
  std::string version;

  bool operator==(const AboutOptions&) const = default;
};

// The platform's standard About panel.
class AboutPanel {
 public:
  virtual ~AboutPanel() = default;

  // The panel's own way to the license, where it offers one (a button): it opens the License.
  std::function<void()> onLicense = [] {};

  virtual void show(const AboutOptions& options) = 0;
  // Whether the panel offers the license itself; the credits then need not say where it is.
  virtual bool offersLicense() const { return false; }
};

}  // namespace quillby
