#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ports/platform.h"
#include "text/language.h"

namespace quillby {

// Installs, uninstalls and switches launch at login for the running copy. Called on the main
// thread only; the workspace's completions are moved to the main queue before they act.
class Installer {
 public:
  // "Don't ask again" on the move question.
  static constexpr const char* skipMoveKey = "skipMoveToInstallFolder";
  // The same answer as earlier versions kept it; still read, so that it holds.
  static constexpr const char* formerSkipMoveKey = "skipMoveToApplicationsPrompt";
  static constexpr const char* askedLoginKey = "askedLaunchAtLogin";

  // Uses the platform's autostart, settings, identity, files, workspace, running applications,
  // questions, application and install rules.
  Installer(Platform platform, std::shared_ptr<WorkQueue> mainQueue);

  // Evaluated afresh at each call.
  InstallRules::Place location() const;
  // Offers the move to where installed copies live, or from there launch at login, unless
  // already answered, or the copy is being uninstalled.
  void runFirstLaunchFlow();
  // Launch at login off, settings gone, the copy moved to the trash with the files that belong to
  // it, then quit.
  void uninstall();
  // None on success, else the service's failure text exactly as it came.
  std::optional<std::string> setLaunchAtLogin(bool enabled);

 private:
  void offerLaunchAtLogin();
  void offerMove(InstallRules::Place where);
  bool moveDeclinedForGood() const;
  // The move's steps, the first failure told in one question; from the copy, the new one opens.
  void moveToInstallFolder();
  std::string locationDescription(InstallRules::Place where) const;
  // The installed copy's path; none when the running copy's name cannot be used there.
  std::optional<std::filesystem::path> destination() const;

  Platform ports_;
  std::shared_ptr<WorkQueue> mainQueue_;
  Language language_;
  // Confirmed: the settings are gone, and the first launch must not ask anew what they held.
  bool uninstalling_ = false;
};

}  // namespace quillby
