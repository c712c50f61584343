/*
 * Turns the Mac's path tests into the places the install rules know, and supplies the folder,
 * companions and wording that go with them. The path tests themselves are left to InstallLocation,
 * whose four results are folded into three places here. The methods keep no state between calls
 * apart from the one shared table of words.
 */
#include "backends/macos/rules/mac_install_rules.h"

#include "backends/macos/rules/install_location.h"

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
  // Built at the first call and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const Words words{
      .temporaryPlace = "a disk image or a temporary location",
      .moveTitle = "Move Quillby to Applications?",
      .moveReason =
          "Moving it to Applications lets it start at login and keeps it off the disk image.",
      .moveButton = "Move to Applications",
      .declineButton = "Not Now",
      .dontAskAgain = "Don't ask again",
      .moveFailedHint = "You can drag it to the Applications folder yourself.",
      .unusableName = "The app's folder name cannot be used in Applications.",
      .alreadyInstalled = "This copy already runs from the Applications folder.",
      .loginReason = "The battery then stays in your menu bar after a restart.",
      .approval =
          Words::Approval{
              .title = "Launch at login needs your approval",
              .text = "Approve Quillby in System Settings > General > Login Items.",
          },
      .uninstallRefusalTitle = "Move the app to Applications first",
      .uninstallRefusalText =
          "This copy is running from a disk image or a temporary location, so it cannot remove "
          "itself. Delete the app you downloaded, or move this one to Applications and choose "
          "Uninstall again.",
      .uninstallTitle = "Uninstall Quillby?",
      .uninstallText =
          "It will stop starting at login and the app will be moved to the Trash. It stores "
          "nothing else on your Mac.",
      .trashFailedTitle = "Could not move the app to the Trash",
      .trashFailedHint = "The login item is off. Delete it by hand: ",
  };
  return words;
}

std::vector<InstallRules::Companion> MacInstallRules::companions(
    const std::filesystem::path& /*copy*/, const std::filesystem::path& /*home*/) const {
  return {};
}

}  // namespace quillby
