#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ports/install_rules.h"

namespace quillby {

// Installing on Windows, for this user alone, as a per-user installer does: installed copies live
// in %LOCALAPPDATA%\Programs\Quillby, with a shortcut in the user's Start menu. A copy in the
// user's temporary folder (a ZIP file opened in place, without extracting it) or on a read-only
// volume is temporary; anything else (Downloads, the Desktop, a build folder) is elsewhere.
//
// The running copy is the tray application, quillby-tray.exe, which the Start menu and launch at
// login start; the command line quillby.exe and the translations go with it.
class WindowsInstallRules final : public InstallRules {
 public:
  // The user's folders as the system knows them; an empty one is the default under the home each
  // call is given (AppData\Local, AppData\Roaming, AppData\Local\Temp).
  struct Folders {
    std::filesystem::path localAppData;
    std::filesystem::path roamingAppData;
    std::filesystem::path temporary;
  };

  static constexpr std::string_view trayApplication = "quillby-tray.exe";
  static constexpr std::string_view command = "quillby.exe";
  static constexpr std::string_view shortcutName = "Quillby.lnk";

  // programs: the running copy's other programs (quillby.exe, an uninstaller), each put beside the
  // installed copy under its own name. catalogues: the running copy's translations, each
  // FOLDER\LANGUAGE\LC_MESSAGES\quillby.mo.
  explicit WindowsInstallRules(Folders folders = {},
                               std::vector<std::filesystem::path> programs = {},
                               std::vector<std::filesystem::path> catalogues = {});

  // Names compared without regard to case, either separator.
  Place classify(const std::filesystem::path& copy, const std::filesystem::path& home,
                 bool onReadOnlyVolume) const override;
  // %LOCALAPPDATA%\Programs\Quillby.
  std::filesystem::path installFolder(const std::filesystem::path& home) const override;
  // The Start menu's shortcut to the copy: %APPDATA%\Microsoft\Windows\Start Menu\Programs.
  std::filesystem::path shortcut(const std::filesystem::path& home) const;
  std::vector<Companion> companions(const std::filesystem::path& copy,
                                    const std::filesystem::path& home) const override;
  const Words& words() const override;
  // The whole path as Windows writes it, with backslashes, in UTF-8.
  std::string placeName(const std::filesystem::path& folder,
                        const std::filesystem::path& home) const override;

 private:
  std::filesystem::path localAppData(const std::filesystem::path& home) const;

  Folders folders_;
  std::vector<std::filesystem::path> programs_;
  std::vector<std::filesystem::path> catalogues_;
};

}  // namespace quillby
