#include "backends/linux/rules/linux_install_rules.h"

#include <utility>

#include "backends/linux/rules/app_icon.h"
#include "backends/linux/rules/desktop_entry.h"
#include "backends/linux/rules/program_files.h"
#include "ports/catalog.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

// Whether path lies strictly below folder; both lexically normal and absolute.
bool isBelow(const fs::path& path, const fs::path& folder) {
  // Whole names are compared, not characters: /usr/bin/quillby is below /usr, /usrlocal/quillby is
  // not.
  auto part = path.begin();
  for (const auto& name : folder) {
    if (name.empty()) continue;  // the empty name after a trailing separator
    if (part == path.end() || *part != name) return false;
    ++part;
  }
  // Something must remain after the folder's own names, so /usr is not below itself; nor is /usr/,
  // whose last part is empty.
  return part != path.end() && !part->empty();
}

// What uninstalling the package manager's copy offers, and the command that removes it.
InstallRules::Words::ManagedCopy managedCopy() {
  return {
      .text = N_(
          // TRANSLATORS: %s is the command that removes the package, which stays as it is.
          "Installed by the package manager: remove it with %s. Quillby itself can only stop "
          "starting at login and remove its settings."),
      .removal = std::string(LinuxInstallRules::packageRemoval),
      // TRANSLATORS: the button that turns launch at login off and removes the settings.
      .button = N_("Turn Off and Remove Settings"),
  };
}

}  // namespace

LinuxInstallRules::LinuxInstallRules(fs::path dataHome, fs::path trayApplication,
                                     std::vector<fs::path> catalogues)
    : dataHome_(std::move(dataHome)),
      trayApplication_(std::move(trayApplication)),
      catalogues_(std::move(catalogues)) {}

bool LinuxInstallRules::isSystemCopy(const fs::path& path) {
  // Normalised first so that dots cannot mislead: /usr/../home/ana/quillby becomes
  // /home/ana/quillby, which is no system copy.
  const fs::path normal = path.lexically_normal();
  return isBelow(normal, "/usr") || isBelow(normal, "/opt");
}

InstallRules::Place LinuxInstallRules::classify(const fs::path& copy, const fs::path& home,
                                                bool onReadOnlyVolume) const {
  // First: /usr may be a read-only mount on an image-based system, and is still installed.
  if (isSystemCopy(copy)) return Place::installed;
  // An empty home would make the install folder the relative .local/bin, which cannot be compared
  // with an absolute copy. Subfolders count here, while companions wants the copy directly in the
  // folder.
  if (home.is_absolute() &&
      isBelow(copy.lexically_normal(), installFolder(home).lexically_normal())) {
    return Place::installed;
  }
  // Asked only after both installed places, so a read-only home does not make an installed copy
  // temporary.
  if (onReadOnlyVolume) return Place::temporary;
  return Place::elsewhere;
}

fs::path LinuxInstallRules::installFolder(const fs::path& home) const {
  return home / ".local" / "bin";
}

std::vector<InstallRules::Companion> LinuxInstallRules::companions(const fs::path& copy,
                                                                   const fs::path& home) const {
  // Only what the move put there has them: a copy elsewhere leaves the installed one its entry.
  if (!home.is_absolute() ||
      copy.lexically_normal().parent_path() != installFolder(home).lexically_normal()) {
    return {};
  }
  const fs::path data = dataHome_.is_absolute() ? dataHome_ : home / ".local" / "share";
  std::vector<Companion> companions;
  // First, so that nothing the menu starts lacks it; never the copy itself.
  const fs::path tray = copy.lexically_normal().parent_path() / ProgramFiles::trayApplication;
  if (!trayApplication_.empty() && tray != copy.lexically_normal()) {
    companions.push_back({tray, {}, trayApplication_});
  }
  companions.push_back({data / "applications" / "quillby.desktop",
                        DesktopEntry::menuEntry(copy.lexically_normal())});
  companions.push_back({data / "icons" / "hicolor" / "scalable" / "apps" / "quillby.svg",
                        std::string(appIconSvg())});
  // Where the programs in ~/.local/bin look, whatever the data home.
  const fs::path locale = installFolder(home).parent_path() / "share" / "locale";
  for (const auto& catalogue : catalogues_) {
    const fs::path language = catalogue.parent_path().parent_path().filename();
    companions.push_back({locale / language / "LC_MESSAGES" / catalogue.filename(), {}, catalogue});
  }
  return companions;
}

std::string LinuxInstallRules::placeName(const std::filesystem::path& folder,
                                         const std::filesystem::path& home) const {
  const auto inHome = folder.lexically_normal().lexically_relative(home.lexically_normal());
  if (home.empty() || inHome.empty() || *inHome.begin() == "..") return folder.string();
  return inHome == "." ? std::string("~") : "~/" + inHome.string();
}

const InstallRules::Words& LinuxInstallRules::words() const {
  static const Words words{
      // TRANSLATORS: where the copy runs from, in "It is running from %s.".
      .temporaryPlace = N_("a read-only location, such as a mounted AppImage"),
      .moveTitle = N_("Install Quillby for this user?"),
      .moveReason = N_(
          // TRANSLATORS: ~/.local/bin is a folder, which stays as it is.
          "Installing it copies it into ~/.local/bin, from where it can start when you log in."),
      // TRANSLATORS: the button that installs the copy for this user.
      .moveButton = N_("Install"),
      // TRANSLATORS: the button that leaves the copy where it is, this time.
      .declineButton = N_("Not Now"),
      .dontAskAgain = N_("Don't ask again"),
      // TRANSLATORS: ~/.local/bin is a folder, which stays as it is.
      .moveFailedHint = N_("You can copy it into ~/.local/bin yourself."),
      // TRANSLATORS: ~/.local/bin is a folder, which stays as it is.
      .unusableName = N_("The program's file name cannot be used in ~/.local/bin."),
      // TRANSLATORS: ~/.local/bin is a folder, which stays as it is.
      .alreadyInstalled = N_("This copy already runs from ~/.local/bin."),
      .loginReason = N_("The battery then shows in your panel's tray again after a restart."),
      // Linux asks no one's approval for an autostart entry.
      .approval = std::nullopt,
      .uninstallRefusalTitle = N_("Quillby cannot remove this copy"),
      .uninstallRefusalText = N_(
          // TRANSLATORS: Uninstall is the menu item.
          "This copy is running from a read-only location, such as a mounted AppImage, so it "
          "cannot remove itself. Delete the file you downloaded, or install this copy and choose "
          "Uninstall again."),
      .uninstallTitle = N_("Uninstall Quillby?"),
      .uninstallText =
          N_("It will stop starting at login, its settings will be removed, and what was installed "
             "for this user will be moved to the trash."),
      .trashFailedTitle = N_("Could not move Quillby to the trash"),
      .trashFailedHint =
          // TRANSLATORS: %s is the path of the copy that could not be moved to the trash.
      N_("Launch at login is off and the settings are removed. Quillby is still at: %s"),
      .managedCopy = managedCopy(),
  };
  return words;
}

}  // namespace quillby
