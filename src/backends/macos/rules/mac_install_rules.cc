#include "backends/macos/rules/mac_install_rules.h"

#include "backends/macos/rules/install_location.h"
#include "ports/catalog.h"

namespace quillby {

InstallRules::Place MacInstallRules::classify(const std::filesystem::path& copy,
                                              const std::filesystem::path& home,
                                              bool onReadOnlyVolume) const {
  // The temporary strings live until the call returns, which is long enough, as the result keeps
  // no view into them.
  const InstallLocation location =
      InstallLocation::classify(copy.string(), home.string(), onReadOnlyVolume);
  if (location == InstallLocation::applications) return Place::installed;
  // A read-only volume and a translocated path both become temporary. /Volumes/Q/Q.app is
  // temporary with onReadOnlyVolume true, elsewhere with it false.
  return location.isTemporary() ? Place::temporary : Place::elsewhere;
}

// Never the home folder's Applications: the system one is where every user finds it.
std::filesystem::path MacInstallRules::installFolder(const std::filesystem::path& /*home*/) const {
  return "/Applications";
}

const InstallRules::Words& MacInstallRules::words() const {
  static const Words words{
      // TRANSLATORS: where the app runs from, in "It is running from %s.".
      .temporaryPlace = N_("a disk image or a temporary location"),
      .moveTitle = N_("Move Quillby to Applications?"),
      .moveReason = N_(
          // TRANSLATORS: Applications is the Mac's folder, as the Finder names it.
          "Moving it to Applications lets it start at login and keeps it off the disk image."),
      .moveButton = N_("Move to Applications"),
      // TRANSLATORS: the button that leaves the app where it is, this time.
      .declineButton = N_("Not Now"),
      .dontAskAgain = N_("Don't ask again"),
      .moveFailedHint = N_("You can drag it to the Applications folder yourself."),
      .unusableName = N_("The app's folder name cannot be used in Applications."),
      .alreadyInstalled = N_("This copy already runs from the Applications folder."),
      .loginReason = N_("The battery then stays in your menu bar after a restart."),
      .approval =
          Words::Approval{
              .title = N_("Launch at login needs your approval"),
              .text = N_(
                  // TRANSLATORS: the place in the Mac's System Settings, as they name it in the
                  // language.
                  "Approve Quillby in System Settings > General > Login Items."),
          },
      .uninstallRefusalTitle = N_("Move the app to Applications first"),
      .uninstallRefusalText = N_(
          // TRANSLATORS: Uninstall is the menu item.
          "This copy is running from a disk image or a temporary location, so it cannot remove "
          "itself. Delete the app you downloaded, or move this one to Applications and choose "
          "Uninstall again."),
      .uninstallTitle = N_("Uninstall Quillby?"),
      .uninstallText =
          N_("It will stop starting at login and the app will be moved to the Trash. It stores "
             "nothing else on your Mac."),
      .trashFailedTitle = N_("Could not move the app to the Trash"),
      .trashFailedHint =
          // TRANSLATORS: %s is the path of the copy that could not be moved to the trash.
      N_("The login item is off. Delete it by hand: %s"),
  };
  return words;
}

std::vector<InstallRules::Companion> MacInstallRules::companions(
    const std::filesystem::path& /*copy*/, const std::filesystem::path& /*home*/) const {
  return {};
}

}  // namespace quillby
