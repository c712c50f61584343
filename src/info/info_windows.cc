/*
 * Shows the About panel and the license window, in the platform's language. Both bring the
 * application to the front first. The panel's license action leads to the same showLicense() that
 * can be called directly, so either way opens the one window kept in licenseWindow_.
 */
#include "info/info_windows.h"

#include <string>
#include <utility>

#include "info/utf8.h"

namespace quillby {

// N_ only marks the text for translation; language_.text() looks it up when it is shown.
const char* const InfoWindows::credits =
    N_("Shows the battery of a Shokz headset connected through the Loop120 USB-C dongle.\n\n"
       "To read the license text, choose License\u2026 in the Quillby menu.\n\n"
       "Independent software: not affiliated with or endorsed by Shokz.");

const char* const InfoWindows::creditsBesideLicense =
    N_("Shows the battery of a Shokz headset connected through the Loop120 USB-C dongle.\n\n"
       "Independent software: not affiliated with or endorsed by Shokz.");

const char* const InfoWindows::missingLicense =
    N_("The license text is missing from this copy of the app.\n\n"
       "Copyright \u00A9 2026 the Quillby developers.");

// language_ reads the catalog from ports_, as platform has been moved from by then; ports_ must
// stay declared first.
InfoWindows::InfoWindows(Platform platform)
    : ports_(std::move(platform)), language_(ports_.catalog) {}

void InfoWindows::showAbout() {
  ports_.application->activate();
  const std::string shortVersion = ports_.identity->version().value_or("");
  const std::string build = ports_.identity->build().value_or("");
  AboutPanel& panel = *ports_.aboutPanel;
  // The handler holds this, so this object must still exist whenever the panel calls it.
  panel.onLicense = [this] { showLicense(); };
  // A build equal to the short version is passed as empty, so the same number is not given twice.
  panel.show({
      .credits = {.text = language_.text(panel.offersLicense() ? creditsBesideLicense : credits),
                  .font = Font::system(11),
                  .alignment = AboutCredits::Alignment::centred},
      .applicationVersion = shortVersion,
      .version = build == shortVersion ? std::string() : build,
  });
}

void InfoWindows::showLicense() {
  ports_.application->activate();
  if (!licenseWindow_) {
    licenseWindow_ = ports_.textWindows->make({
        .title = language_.text("Quillby License"),
        .text = licenseText(),
        .width = 600,
        .height = 480,
        .closable = true,
        .resizable = true,
    });
  }
  licenseWindow_->show();
}

std::string InfoWindows::licenseText() const {
  auto text = ports_.identity->licenseText();
  // A missing, empty or malformed text gives the notice instead, so the window is never blank for
  // lack of a license.
  if (!text || text->empty() || !Utf8::isValid(*text)) return language_.text(missingLicense);
  return std::move(*text);
}

}  // namespace quillby
