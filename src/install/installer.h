#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ports/alerts.h"
#include "ports/app_bundle.h"
#include "ports/application.h"
#include "ports/dispatch.h"
#include "ports/file_system.h"
#include "ports/install_rules.h"
#include "ports/login_item_service.h"
#include "ports/running_apps.h"
#include "ports/user_defaults.h"
#include "ports/workspace.h"

namespace quillby {

// Installs, uninstalls and switches launch at login for the running bundle. Called on the main
// thread only; the workspace's completions are moved to the main queue before they act.
class Installer {
 public:
  struct Ports {
    std::shared_ptr<LoginItemService> loginItems;
    std::shared_ptr<UserDefaults> defaults;
    std::shared_ptr<AppBundle> bundle;
    std::shared_ptr<FileSystem> files;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<RunningApps> runningApps;
    std::shared_ptr<Alerts> alerts;
    std::shared_ptr<Application> application;
    std::shared_ptr<InstallRules> rules;
  };

  static constexpr const char* skipMoveKey = "skipMoveToApplicationsPrompt";
  static constexpr const char* askedLoginKey = "askedLaunchAtLogin";

  Installer(Ports ports, std::shared_ptr<DispatchQueue> mainQueue);

  // Evaluated afresh at each call.
  InstallRules::Place location() const;
  // Offers the move to where installed copies live, or from there launch at login, unless
  // already answered.
  void runFirstLaunchFlow();
  // Login item off, preferences gone, bundle recycled with the files that belong to it, then quit.
  void uninstall();
  // None on success, else the service's failure text exactly as it came.
  std::optional<std::string> setLaunchAtLogin(bool enabled);

 private:
  void offerLaunchAtLogin();
  void offerMove(InstallRules::Place where);
  void moveToInstallFolder();
  // Writes or copies a file that goes with the installed copy; the error, if any.
  std::optional<std::string> placeCompanion(const InstallRules::Companion& companion);
  std::string locationDescription(InstallRules::Place where) const;
  // The installed copy's path; none when the running copy's name cannot be used there.
  std::optional<std::filesystem::path> destination() const;

  Ports ports_;
  std::shared_ptr<DispatchQueue> mainQueue_;
};

}  // namespace quillby
