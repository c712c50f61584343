#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ports/catalog.h"
#include "ports/install_rules.h"

namespace quillby {

// Installing on Linux. Installed copies live where the package manager puts programs (under /usr,
// which holds /usr/local, or /opt) or, installed for one user, in ~/.local/bin; the move installs
// into ~/.local/bin. A copy on a read-only mount (an AppImage) is temporary; anything else (a
// download folder, a build tree) is elsewhere.
//
// A copy of the package manager's is installed, so it offers launch at login and not the move.
// Uninstalling it does what is the user's (login entry off, settings gone) and then stops: the
// file system touches nothing outside the home, and its refusal names the package command.
//
// A copy in ~/.local/bin comes with the tray application beside it, an entry in the desktop's
// application menu and the icon in the user's icon theme, the last two under the data home, both
// named like the package's own so that they stand in for it, and its translations under
// ~/.local/share/locale, where a program in ~/.local/bin looks for them. The copy is the command
// `quillby`.
class LinuxInstallRules final : public InstallRules {
 public:
  // dataHome: $XDG_DATA_HOME; empty means ~/.local/share of the home each call is given.
  // trayApplication: the running tray application, which the move copies beside the command;
  // empty when there is none to copy. catalogues: the running copy's translations, each
  // FOLDER/LANGUAGE/LC_MESSAGES/quillby.mo (ProgramFiles::catalogues).
  explicit LinuxInstallRules(std::filesystem::path dataHome = {},
                             std::filesystem::path trayApplication = {},
                             std::vector<std::filesystem::path> catalogues = {});

  // Whether path lies where the package manager installs programs for all users.
  static bool isSystemCopy(const std::filesystem::path& path);
  // Why such a copy is not removed by Quillby, and how to remove it: packageRemoval is its %s.
  static constexpr const char* packageManagersCopy = N_(
      // TRANSLATORS: %s is the command that removes the package, which stays as it is.
      "Quillby was installed for all users with the package manager. Remove it with: %s");
  static constexpr std::string_view packageRemoval = "sudo apt remove quillby";

  // Compared on the lexically normal paths, exactly and case-sensitively.
  Place classify(const std::filesystem::path& copy, const std::filesystem::path& home,
                 bool onReadOnlyVolume) const override;
  // ~/.local/bin.
  std::filesystem::path installFolder(const std::filesystem::path& home) const override;
  std::vector<Companion> companions(const std::filesystem::path& copy,
                                    const std::filesystem::path& home) const override;
  const Words& words() const override;
  bool isManaged(const std::filesystem::path& copy) const override { return isSystemCopy(copy); }
  // A folder in the home folder as ~/…, as a shell and file managers write it.
  std::string placeName(const std::filesystem::path& folder,
                        const std::filesystem::path& home) const override;

 private:
  std::filesystem::path dataHome_;
  std::filesystem::path trayApplication_;
  std::vector<std::filesystem::path> catalogues_;
};

}  // namespace quillby
