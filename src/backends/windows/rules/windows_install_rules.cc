#include "backends/windows/rules/windows_install_rules.h"

#include <utility>

#include "backends/windows/rules/shell_link.h"
#include "backends/windows/rules/windows_paths.h"
#include "ports/catalog.h"

namespace quillby {

namespace fs = std::filesystem;

WindowsInstallRules::WindowsInstallRules(Folders folders, std::vector<fs::path> programs,
                                         std::vector<fs::path> catalogues)
    : folders_(std::move(folders)),
      programs_(std::move(programs)),
      catalogues_(std::move(catalogues)) {}

fs::path WindowsInstallRules::localAppData(const fs::path& home) const {
  return folders_.localAppData.empty() ? home / "AppData" / "Local" : folders_.localAppData;
}

InstallRules::Place WindowsInstallRules::classify(const fs::path& copy, const fs::path& home,
                                                  bool onReadOnlyVolume) const {
  if (!home.empty() && WindowsPaths::isBelow(copy, installFolder(home))) return Place::installed;
  if (onReadOnlyVolume) return Place::temporary;
  const fs::path temporary =
      folders_.temporary.empty() ? localAppData(home) / "Temp" : folders_.temporary;
  if (!temporary.empty() && !home.empty() && WindowsPaths::isBelow(copy, temporary)) {
    return Place::temporary;
  }
  return Place::elsewhere;
}

fs::path WindowsInstallRules::installFolder(const fs::path& home) const {
  return localAppData(home) / "Programs" / "Quillby";
}

fs::path WindowsInstallRules::shortcut(const fs::path& home) const {
  const fs::path roaming =
      folders_.roamingAppData.empty() ? home / "AppData" / "Roaming" : folders_.roamingAppData;
  return roaming / "Microsoft" / "Windows" / "Start Menu" / "Programs" / shortcutName;
}

std::vector<InstallRules::Companion> WindowsInstallRules::companions(const fs::path& copy,
                                                                     const fs::path& home) const {
  // Only what the move put there has them: a copy elsewhere leaves the installed one its own.
  if (home.empty() || !WindowsPaths::isSame(copy.parent_path(), installFolder(home))) return {};
  const fs::path folder = copy.parent_path();
  std::vector<Companion> companions;
  // The programs first, so that nothing the shortcut starts lacks them; never the copy itself.
  for (const auto& program : programs_) {
    const fs::path placed = folder / program.filename();
    if (!WindowsPaths::isSame(placed, copy)) companions.push_back({placed, {}, program});
  }
  for (const auto& catalogue : catalogues_) {
    const fs::path language = catalogue.parent_path().parent_path().filename();
    companions.push_back(
        {folder / "locale" / language / "LC_MESSAGES" / catalogue.filename(), {}, catalogue});
  }
  companions.push_back({shortcut(home), ShellLink::toProgram(copy)});
  return companions;
}

std::string WindowsInstallRules::placeName(const fs::path& folder, const fs::path& /*home*/) const {
  return WindowsPaths::native(folder);
}

namespace {

// The user's own switch in Startup apps: Quillby may add its entry, only the user turns it on
// again.
const InstallRules::Words::Approval startupApproval{
    .title = N_("Quillby is turned off in Startup apps"),
    // TRANSLATORS: Settings > Apps > Startup is where Windows lists what starts at sign-in, by the
    // names Windows gives it in the user's language.
    .text = N_("Turn Quillby on in Settings > Apps > Startup."),
};

}  // namespace

const InstallRules::Words& WindowsInstallRules::words() const {
  static const Words words{
      // TRANSLATORS: where the copy runs from, in "It is running from %s.".
      .temporaryPlace = N_("a temporary folder, such as a ZIP file opened without extracting it"),
      .moveTitle = N_("Install Quillby for this user?"),
      .moveReason = N_(
          // TRANSLATORS: AppData\Local\Programs\Quillby is a folder, which stays as it is; the
          // Start menu is Windows' own name for it.
          "Installing it copies it into AppData\\Local\\Programs\\Quillby and adds it to the "
          "Start menu, from where it can start when you sign in."),
      .moveButton = N_("Install"),
      .declineButton = N_("Not Now"),
      .dontAskAgain = N_("Don't ask again"),
      // TRANSLATORS: AppData\Local\Programs\Quillby is a folder, which stays as it is.
      .moveFailedHint = N_(R"(You can copy it into AppData\Local\Programs\Quillby yourself.)"),
      .unusableName =
          // TRANSLATORS: AppData\Local\Programs\Quillby is a folder, which stays as it is.
      N_(R"(The program's file name cannot be used in AppData\Local\Programs\Quillby.)"),
      // TRANSLATORS: AppData\Local\Programs\Quillby is a folder, which stays as it is.
      .alreadyInstalled = N_(R"(This copy already runs from AppData\Local\Programs\Quillby.)"),
      .loginReason = N_("The battery then shows in the notification area again after a restart."),
      .approval = startupApproval,
      .uninstallRefusalTitle = N_("Quillby cannot remove this copy"),
      .uninstallRefusalText = N_(
          // TRANSLATORS: Uninstall is the menu item.
          "This copy is running from a temporary folder, such as a ZIP file opened without "
          "extracting it, so it cannot remove itself. Delete the file you downloaded, or install "
          "this copy and choose Uninstall again."),
      .uninstallTitle = N_("Uninstall Quillby?"),
      .uninstallText = N_(
          // TRANSLATORS: the Recycle Bin is Windows' own name for it.
          "It will stop starting at login, its settings will be removed, and what was installed "
          "for this user will be moved to the Recycle Bin."),
      .trashFailedTitle = N_("Could not move Quillby to the Recycle Bin"),
      .trashFailedHint =
          // TRANSLATORS: %s is the path of the copy that could not be moved to the trash.
      N_("Launch at login is off and the settings are removed. Quillby is still at: %s"),
  };
  return words;
}

}  // namespace quillby
