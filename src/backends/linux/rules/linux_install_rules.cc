#include "backends/linux/rules/linux_install_rules.h"

#include <utility>

#include "backends/linux/rules/app_icon.h"
#include "backends/linux/rules/desktop_entry.h"
#include "backends/linux/rules/menu_entry.h"
#include "backends/linux/rules/program_files.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

// Whether path lies strictly below folder; both lexically normal and absolute.
bool isBelow(const fs::path& path, const fs::path& folder) {
  auto part = path.begin();
  for (const auto& name : folder) {
    if (name.empty()) continue;  // the empty name after a trailing separator
    if (part == path.end() || *part != name) return false;
    ++part;
  }
  return part != path.end() && !part->empty();
}

}  // namespace

LinuxInstallRules::LinuxInstallRules(fs::path dataHome, fs::path trayApplication)
    : dataHome_(std::move(dataHome)), trayApplication_(std::move(trayApplication)) {}

bool LinuxInstallRules::isSystemCopy(const fs::path& path) {
  const fs::path normal = path.lexically_normal();
  return isBelow(normal, "/usr") || isBelow(normal, "/opt");
}

InstallRules::Place LinuxInstallRules::classify(const fs::path& copy, const fs::path& home,
                                                bool onReadOnlyVolume) const {
  // First: /usr may be a read-only mount on an image-based system, and is still installed.
  if (isSystemCopy(copy)) return Place::installed;
  if (home.is_absolute() &&
      isBelow(copy.lexically_normal(), installFolder(home).lexically_normal())) {
    return Place::installed;
  }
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
  companions.push_back(
      {data / "applications" / "quillby.desktop", menuEntryText(copy.lexically_normal())});
  companions.push_back({data / "icons" / "hicolor" / "scalable" / "apps" / "quillby.svg",
                        std::string(appIconSvg())});
  return companions;
}

std::string LinuxInstallRules::menuEntryText(const fs::path& program) {
  // The package's entry starts `quillby` from PATH; this one starts exactly its own copy.
  constexpr std::string_view packagedLaunch = "Exec=quillby\n";
  std::string entry(packagedMenuEntry());
  const auto launch = entry.find(packagedLaunch);
  if (launch == std::string::npos) return entry + DesktopEntry::launchLines(program);
  return entry.replace(launch, packagedLaunch.size(), DesktopEntry::launchLines(program));
}

const InstallRules::Words& LinuxInstallRules::words() const {
  static const Words words{
      .temporaryPlace = "a read-only location, such as a mounted AppImage",
      .moveTitle = "Install Quillby for this user?",
      .moveReason =
          "Installing it copies it into ~/.local/bin, from where it can start when you log in.",
      .moveButton = "Install",
      .declineButton = "Not Now",
      .dontAskAgain = "Don't ask again",
      .moveFailedHint = "You can copy it into ~/.local/bin yourself.",
      .unusableName = "The program's file name cannot be used in ~/.local/bin.",
      .alreadyInstalled = "This copy already runs from ~/.local/bin.",
      .loginReason = "The battery then shows in your panel's tray again after a restart.",
      // Linux asks no one's approval for an autostart entry.
      .approval = std::nullopt,
      .uninstallRefusalTitle = "Quillby cannot remove this copy",
      .uninstallRefusalText =
          "This copy is running from a read-only location, such as a mounted AppImage, so it "
          "cannot remove itself. Delete the file you downloaded, or install this copy and choose "
          "Uninstall again.",
      .uninstallTitle = "Uninstall Quillby?",
      .uninstallText =
          "It will stop starting at login, its settings will be removed, and what was installed "
          "for this user will be moved to the trash.",
      .trashFailedTitle = "Could not move Quillby to the trash",
      .trashFailedHint =
          "Launch at login is off and the settings are removed. Quillby is still "
          "at: ",
  };
  return words;
}

}  // namespace quillby
