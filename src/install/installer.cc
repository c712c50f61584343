#include "install/installer.h"

#include <filesystem>
#include <utility>

namespace quillby {
namespace {

namespace fs = std::filesystem;

const fs::path systemApplications = "/Applications";

AlertAnswer showAlert(const Installer::Ports& ports, const Alert& alert) {
  ports.application->activate(true);
  return ports.alerts->runModal(alert);
}

Alert failure(std::string message, std::string informative) {
  return {.messageText = std::move(message),
          .informativeText = std::move(informative),
          .style = Alert::Style::warning};
}

Alert moveQuestion(const std::string& where) {
  return {.messageText = "Move Quillby to Applications?",
          .informativeText = "It is running from " + where +
                             ". Moving it to Applications lets it start at login and keeps it "
                             "off the disk image.",
          .buttons = {"Move to Applications", "Not Now"},
          .showsSuppressionButton = true,
          .suppressionTitle = "Don't ask again"};
}

Alert loginQuestion() {
  return {.messageText = "Start Quillby when you log in?",
          .informativeText =
              "The battery then stays in your menu bar after a restart. You can "
              "change this later from the menu.",
          .buttons = {"Start at Login", "No Thanks"}};
}

Alert moveFailed(const std::string& error) {
  return failure("Could not move the app",
                 error + "\n\nYou can drag it to the Applications folder yourself.");
}

Alert uninstallConfirmation() {
  return {.messageText = "Uninstall Quillby?",
          .informativeText =
              "It will stop starting at login and the app will be moved to the "
              "Trash. It stores nothing else on your Mac.",
          .buttons = {"Uninstall", "Cancel"}};
}

// A bundle path may end in a separator; its name is the last real component.
fs::path withoutTrailingSeparators(fs::path path) {
  while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

// The destination keeps to /Applications itself: a name that would climb out of it or name the
// folder itself is refused.
std::optional<fs::path> destinationFor(const fs::path& source) {
  const fs::path name = withoutTrailingSeparators(source).filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return systemApplications / name;
}

// Runs on the main queue, once the workspace has answered.
void afterOpen(const Installer::Ports& ports, const std::optional<std::string>& error) {
  if (error) {
    showAlert(ports, failure("Moved, but could not open the app", *error));
    return;
  }
  ports.application->terminate();
}

void afterRecycle(const Installer::Ports& ports, const std::optional<std::string>& error,
                  const fs::path& bundle) {
  if (error) {
    showAlert(ports,
              failure("Could not move the app to the Trash",
                      *error + "\n\nThe login item is off. Delete it by hand: " + bundle.string()));
    return;
  }
  ports.application->terminate();
}

}  // namespace

Installer::Installer(Ports ports, std::shared_ptr<DispatchQueue> mainQueue)
    : ports_(std::move(ports)), mainQueue_(std::move(mainQueue)) {}

InstallLocation Installer::location() const {
  const fs::path bundle = ports_.bundle->path();
  const bool readOnly = ports_.files->isOnReadOnlyVolume(bundle).value_or(false);
  return InstallLocation::classify(bundle.string(), ports_.files->homeDirectory().string(),
                                   readOnly);
}

std::optional<std::string> Installer::setLaunchAtLogin(bool enabled) {
  return enabled ? ports_.loginItems->registerItem() : ports_.loginItems->unregisterItem();
}

void Installer::runFirstLaunchFlow() {
  const InstallLocation where = location();
  if (where == InstallLocation::applications) {
    offerLaunchAtLogin();
  } else {
    offerMove(where);
  }
}

void Installer::offerLaunchAtLogin() {
  if (ports_.defaults->boolForKey(askedLoginKey)) return;
  // Written before anything is asked, so that the question comes at most once.
  ports_.defaults->setBool(askedLoginKey, true);
  if (ports_.loginItems->status() == LoginItemStatus::enabled) return;

  if (showAlert(ports_, loginQuestion()).button != 0) return;
  if (const auto error = setLaunchAtLogin(true)) {
    showAlert(ports_, failure("Could not turn on launch at login", *error));
    return;
  }
  if (ports_.loginItems->status() == LoginItemStatus::requiresApproval) {
    showAlert(ports_, failure("Launch at login needs your approval",
                              "Approve Quillby in System Settings > General > Login Items."));
    ports_.loginItems->openLoginItemsSettings();
  }
}

void Installer::offerMove(InstallLocation where) {
  if (ports_.defaults->boolForKey(skipMoveKey)) return;
  const AlertAnswer answer = showAlert(ports_, moveQuestion(locationDescription(where)));
  if (answer.suppressed) ports_.defaults->setBool(skipMoveKey, true);
  if (answer.button == 0) moveToApplications();
}

std::string Installer::locationDescription(InstallLocation where) const {
  if (where.isTemporary()) return "a disk image or a temporary location";
  return withoutTrailingSeparators(ports_.bundle->path()).parent_path().string();
}

void Installer::moveToApplications() {
  const fs::path source = ports_.bundle->path();
  const auto destination = destinationFor(source);
  if (!destination) {
    showAlert(ports_, moveFailed("The app's folder name cannot be used in Applications."));
    return;
  }
  // Reached through another spelling of its path, the bundle may already be the destination:
  // trashing "the copy in Applications" would then trash the running app itself.
  if (withoutTrailingSeparators(source).lexically_normal() == *destination) {
    showAlert(ports_, moveFailed("This copy already runs from the Applications folder."));
    return;
  }

  // Other copies would keep the old bundle busy and confuse which one runs.
  if (const auto identifier = ports_.bundle->identifier()) {
    const auto current = ports_.runningApps->current();
    for (const auto app : ports_.runningApps->withBundleIdentifier(*identifier)) {
      if (app != current) ports_.runningApps->terminate(app);
    }
  }

  if (ports_.files->exists(*destination)) {
    if (const auto error = ports_.files->moveToTrash(*destination)) {
      showAlert(ports_, moveFailed(*error));
      return;
    }
  }
  if (const auto error = ports_.files->copy(source, *destination)) {
    showAlert(ports_, moveFailed(*error));
    return;
  }

  ports_.workspace->openNewInstance(
      *destination, [ports = ports_, queue = mainQueue_](std::optional<std::string> error) {
        queue->async([ports, error = std::move(error)] { afterOpen(ports, error); });
      });
}

void Installer::uninstall() {
  if (location().isTemporary()) {
    showAlert(ports_,
              failure("Move the app to Applications first",
                      "This copy is running from a disk image or a temporary location, so it "
                      "cannot remove itself. Delete the app you downloaded, or move this one to "
                      "Applications and choose Uninstall again."));
    return;
  }
  if (showAlert(ports_, uninstallConfirmation()).button != 0) return;

  // A login item that will not unregister must not keep the app from leaving.
  ports_.loginItems->unregisterItem();
  if (const auto identifier = ports_.bundle->identifier()) {
    ports_.defaults->removePersistentDomain(*identifier);
  }
  const fs::path bundle = ports_.bundle->path();
  ports_.workspace->recycle(bundle, [ports = ports_, queue = mainQueue_,
                                     bundle](std::optional<std::string> error) {
    queue->async([ports, bundle, error = std::move(error)] { afterRecycle(ports, error, bundle); });
  });
}

}  // namespace quillby
