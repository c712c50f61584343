#include "info/info_windows.h"

#include <string>
#include <utility>

#include "info/utf8.h"

namespace quillby {

const std::string_view InfoWindows::credits =
    "Shows the battery of a Shokz headset connected through the Loop120 USB-C dongle.\n\n"
    "To read the license text, choose License\u2026 in the Quillby menu.\n\n"
    "Independent software: not affiliated with or endorsed by Shokz.";

const std::string_view InfoWindows::missingLicense =
    "The license text is missing from this copy of the app.\n\n"
    "Copyright \u00A9 2026 the Quillby developers.";

InfoWindows::InfoWindows(Ports ports) : ports_(std::move(ports)) {}

void InfoWindows::showAbout() {
  ports_.application->activate(true);
  const std::string shortVersion =
      ports_.bundle->infoString("CFBundleShortVersionString").value_or("");
  const std::string build = ports_.bundle->infoString("CFBundleVersion").value_or("");
  ports_.aboutPanel->show({
      .credits = {.text = std::string(credits),
                  .font = Font::system(11),
                  .alignment = AboutCredits::Alignment::centred,
                  .foreground = AboutCredits::Colour::label},
      .applicationVersion = shortVersion,
      .version = build == shortVersion ? std::string() : build,
  });
}

void InfoWindows::showLicense() {
  ports_.application->activate(true);
  if (licenseWindow_) {
    licenseWindow_->makeKeyAndOrderFront();
    return;
  }
  licenseWindow_ = ports_.windows->make({
      .title = "Quillby License",
      .contentWidth = 600,
      .contentHeight = 480,
      .closable = true,
      .resizable = true,
      .miniaturizable = false,
      .releasedWhenClosed = false,
      .text = licenseText(),
      .editable = false,
      .font = Font::monospaced(12, Font::Weight::regular),
      .insetWidth = 16,
      .insetHeight = 16,
  });
  licenseWindow_->center();
  licenseWindow_->makeKeyAndOrderFront();
}

std::string InfoWindows::licenseText() const {
  const auto resource = ports_.bundle->resourcePath("LICENSE", "txt");
  if (!resource) return std::string(missingLicense);
  auto content = ports_.files->readFile(*resource);
  if (!content || !Utf8::isValid(*content)) return std::string(missingLicense);
  return std::move(*content);
}

}  // namespace quillby
