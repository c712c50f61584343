#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillby {

// What installing means on this platform: where installed copies live, how the running copy's
// place is judged, and the words the install flows use for the platform's places, folders and
// settings. What is asked when, and what is written, moved or removed, is the flows' own.
class InstallRules {
 public:
  // Where the running copy lies, as far as installing and uninstalling care.
  enum class Place {
    // Where installed copies live: the move is not offered; launch at login is.
    installed,
    // A copy the user will lose or cannot change: it is offered the move but may not uninstall.
    temporary,
    // Anywhere else: the move is offered, and uninstall works.
    elsewhere,
  };

  // Texts that name the platform. A field is a whole text unless its comment says how it is joined.
  struct Words {
    // The temporary place, in "It is running from <temporaryPlace>." Other places are named by
    // the folder that holds the copy.
    std::string temporaryPlace;

    // The offer to move the running copy to where installed copies live.
    std::string moveTitle;
    // Follows "It is running from <place>. ".
    std::string moveReason;
    std::string moveButton;
    std::string declineButton;
    std::string dontAskAgain;
    // Follows the error and a blank line when the move fails.
    std::string moveFailedHint;
    // Why the move refuses a copy whose name cannot be used in the install folder, and one that
    // already is the installed copy.
    std::string unusableName;
    std::string alreadyInstalled;

    // Why to start at login, in the question after the install: where the battery stays.
    std::string loginReason;

    // Where launch at login may wait for the user's approval: the alert after registering; its
    // text is also the menu's notice. None where the platform asks no one's approval.
    struct Approval {
      std::string title;
      std::string text;
      bool operator==(const Approval&) const = default;
    };
    std::optional<Approval> approval;

    // A temporary copy refuses to uninstall itself.
    std::string uninstallRefusalTitle;
    std::string uninstallRefusalText;
    // The confirmation.
    std::string uninstallTitle;
    std::string uninstallText;
    // The copy could not be removed; the hint names the copy's path with %s.
    std::string trashFailedTitle;
    std::string trashFailedHint;

    // Where a copy may be the system package manager's (isManaged), the confirmation of its
    // uninstall: it says so before anything is removed, naming the command that removes the
    // package with %s, and offers only what is the user's: launch at login off, the settings gone.
    struct ManagedCopy {
      std::string text;
      // The command, as it is typed; never translated.
      std::string removal;
      std::string button;
      bool operator==(const ManagedCopy&) const = default;
    };
    std::optional<ManagedCopy> managedCopy;

    bool operator==(const Words&) const = default;
  };

  // A file that goes with an installed copy, such as its entry in the desktop's menu, or another
  // program of the copy's. The move writes content there, or copies source when it is set.
  struct Companion {
    std::filesystem::path path;
    std::string content;
    std::filesystem::path source;

    bool operator==(const Companion&) const = default;
  };

  virtual ~InstallRules() = default;

  // Judges the copy at path, given the user's home folder and whether the copy's volume is
  // read-only. Pure.
  virtual Place classify(const std::filesystem::path& copy, const std::filesystem::path& home,
                         bool onReadOnlyVolume) const = 0;
  // Where the move puts a copy, under the running copy's own name.
  virtual std::filesystem::path installFolder(const std::filesystem::path& home) const = 0;
  // The files that belong with the copy at path: the move writes them next to its copy, uninstall
  // moves those present to the trash with the copy. None where a copy is whole by itself, and
  // none for a copy the move did not put where it lies. Pure.
  virtual std::vector<Companion> companions(const std::filesystem::path& copy,
                                            const std::filesystem::path& home) const = 0;
  virtual const Words& words() const = 0;
  // Whether the copy at path is the system package manager's, which only it removes. Pure.
  virtual bool isManaged(const std::filesystem::path& /*copy*/) const { return false; }
  // A folder as the platform writes it for the user, in "It is running from %s.": by default the
  // whole path.
  virtual std::string placeName(const std::filesystem::path& folder,
                                const std::filesystem::path& /*home*/) const {
    return folder.string();
  }
};

}  // namespace quillby
