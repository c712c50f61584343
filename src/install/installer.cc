#include "install/installer.h"

#include <filesystem>
#include <utility>

namespace quillby {
namespace {

namespace fs = std::filesystem;

using Place = InstallRules::Place;

AlertAnswer showAlert(const Platform& ports, const Alert& alert) {
  ports.application->activate();
  return ports.alerts->runModal(alert);
}

Alert failure(std::string message, std::string informative) {
  return {.messageText = std::move(message),
          .informativeText = std::move(informative),
          .style = Alert::Style::warning};
}

Alert moveQuestion(const InstallRules::Words& words, const std::string& where,
                   const Language& language) {
  return {.messageText = language.text(words.moveTitle),
          .informativeText = language.text("It is running from %s.", {where}) + " " +
                             language.text(words.moveReason),
          .buttons = {language.text(words.moveButton), language.text(words.declineButton)},
          .showsSuppressionButton = true,
          .suppressionTitle = language.text(words.dontAskAgain)};
}

Alert loginQuestion(const InstallRules::Words& words, const Language& language) {
  return {.messageText = language.text("Start Quillby when you log in?"),
          .informativeText = language.text(words.loginReason) + " " +
                             language.text("You can change this later from the menu."),
          .buttons = {language.text("Start at Login"), language.text("No Thanks")}};
}

Alert moveFailed(const InstallRules::Words& words, const std::string& error,
                 const Language& language) {
  return failure(language.text("Could not move the app"),
                 error + "\n\n" + language.text(words.moveFailedHint));
}

Alert uninstallConfirmation(const InstallRules::Words& words, const Language& language) {
  return {.messageText = language.text(words.uninstallTitle),
          .informativeText = language.text(words.uninstallText),
          .buttons = {language.text("Uninstall"), language.text("Cancel")}};
}

// A path may end in a separator; its name is the last real component.
fs::path withoutTrailingSeparators(fs::path path) {
  while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

// Runs on the main queue, once the workspace has answered.
void afterOpen(const Platform& ports, const std::optional<std::string>& error) {
  if (error) {
    showAlert(ports,
              failure(Language(ports.catalog).text("Moved, but could not open the app"), *error));
    return;
  }
  ports.application->terminate();
}

void showTrashFailed(const Platform& ports, const std::string& error, const fs::path& item) {
  const auto& words = ports.installRules->words();
  const Language language(ports.catalog);
  showAlert(ports, failure(language.text(words.trashFailedTitle),
                           error + "\n\n" + language.text(words.trashFailedHint, {item.string()})));
}

void afterRecycle(const Platform& ports, const std::optional<std::string>& error,
                  const fs::path& copy) {
  if (error) {
    showTrashFailed(ports, *error, copy);
    return;
  }
  // After the copy itself: should one of them stay, it points at nothing and starts nothing.
  for (const auto& companion : ports.installRules->companions(copy, ports.files->homeDirectory())) {
    if (!ports.files->exists(companion.path)) continue;
    if (const auto trashError = ports.files->moveToTrash(companion.path)) {
      showTrashFailed(ports, *trashError, companion.path);
      return;
    }
  }
  ports.application->terminate();
}

}  // namespace

Installer::Installer(Platform platform, std::shared_ptr<DispatchQueue> mainQueue)
    : ports_(std::move(platform)), mainQueue_(std::move(mainQueue)), language_(ports_.catalog) {}

InstallRules::Place Installer::location() const {
  const fs::path copy = ports_.identity->path();
  const bool readOnly = ports_.files->isOnReadOnlyVolume(copy).value_or(false);
  return ports_.installRules->classify(copy, ports_.files->homeDirectory(), readOnly);
}

std::optional<std::string> Installer::setLaunchAtLogin(bool enabled) {
  return enabled ? ports_.loginItems->registerItem() : ports_.loginItems->unregisterItem();
}

void Installer::runFirstLaunchFlow() {
  const Place where = location();
  if (where == Place::installed) {
    offerLaunchAtLogin();
  } else {
    offerMove(where);
  }
}

void Installer::offerLaunchAtLogin() {
  if (flag(*ports_.settings, askedLoginKey)) return;
  // Written before anything is asked, so that the question comes at most once.
  setFlag(*ports_.settings, askedLoginKey, true);
  if (ports_.loginItems->status() == LoginItemStatus::enabled) return;

  const auto& words = ports_.installRules->words();
  if (showAlert(ports_, loginQuestion(words, language_)).button != 0) return;
  if (const auto error = setLaunchAtLogin(true)) {
    showAlert(ports_, failure(language_.text("Could not turn on launch at login"), *error));
    return;
  }
  if (ports_.loginItems->status() == LoginItemStatus::requiresApproval) {
    if (words.approval) {
      showAlert(ports_, failure(language_.text(words.approval->title),
                                language_.text(words.approval->text)));
    }
    ports_.loginItems->openLoginItemsSettings();
  }
}

void Installer::offerMove(Place where) {
  if (flag(*ports_.settings, skipMoveKey)) return;
  const AlertAnswer answer = showAlert(
      ports_, moveQuestion(ports_.installRules->words(), locationDescription(where), language_));
  if (answer.suppressed) setFlag(*ports_.settings, skipMoveKey, true);
  if (answer.button == 0) moveToInstallFolder();
}

std::string Installer::locationDescription(Place where) const {
  if (where == Place::temporary) return language_.text(ports_.installRules->words().temporaryPlace);
  return withoutTrailingSeparators(ports_.identity->path()).parent_path().string();
}

std::optional<fs::path> Installer::destination() const {
  const fs::path name = withoutTrailingSeparators(ports_.identity->path()).filename();
  // A name that would climb out of the install folder or name the folder itself.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return (ports_.installRules->installFolder(ports_.files->homeDirectory()) / name)
      .lexically_normal();
}

// The move's steps in order, each able to end it with an alert.
// NOLINTNEXTLINE(readability-function-size)
void Installer::moveToInstallFolder() {
  const auto& words = ports_.installRules->words();
  const fs::path source = ports_.identity->path();
  const auto destination = this->destination();
  if (!destination) {
    showAlert(ports_, moveFailed(words, language_.text(words.unusableName), language_));
    return;
  }
  // Reached through another spelling of its path, the copy may already be the destination:
  // trashing "the installed copy" would then trash the running app itself.
  if (withoutTrailingSeparators(source).lexically_normal() == *destination) {
    showAlert(ports_, moveFailed(words, language_.text(words.alreadyInstalled), language_));
    return;
  }

  // Other copies would keep the old copy busy and confuse which one runs.
  if (const auto identifier = ports_.identity->identifier()) {
    const auto current = ports_.runningApps->current();
    for (const auto app : ports_.runningApps->withIdentifier(*identifier)) {
      if (app != current) ports_.runningApps->terminate(app);
    }
  }

  if (ports_.files->exists(*destination)) {
    if (const auto error = ports_.files->moveToTrash(*destination)) {
      showAlert(ports_, moveFailed(words, *error, language_));
      return;
    }
  }
  if (const auto error = ports_.files->copy(source, *destination)) {
    showAlert(ports_, moveFailed(words, *error, language_));
    return;
  }
  for (const auto& companion :
       ports_.installRules->companions(*destination, ports_.files->homeDirectory())) {
    if (const auto error = placeCompanion(companion)) {
      showAlert(ports_, moveFailed(words, *error, language_));
      return;
    }
  }

  ports_.workspace->openNewInstance(
      *destination, [ports = ports_, queue = mainQueue_](std::optional<std::string> error) {
        queue->async([ports, error = std::move(error)] { afterOpen(ports, error); });
      });
}

std::optional<std::string> Installer::placeCompanion(const InstallRules::Companion& companion) {
  if (companion.source.empty()) return ports_.files->writeFile(companion.path, companion.content);
  // An older copy's goes where the older copy went.
  if (ports_.files->exists(companion.path)) {
    if (auto error = ports_.files->moveToTrash(companion.path)) return error;
  }
  return ports_.files->copy(companion.source, companion.path);
}

void Installer::uninstall() {
  const auto& words = ports_.installRules->words();
  if (location() == Place::temporary) {
    showAlert(ports_, failure(language_.text(words.uninstallRefusalTitle),
                              language_.text(words.uninstallRefusalText)));
    return;
  }
  if (showAlert(ports_, uninstallConfirmation(words, language_)).button != 0) return;

  // A login item that will not unregister must not keep the app from leaving.
  ports_.loginItems->unregisterItem();
  ports_.settings->clear();
  const fs::path copy = ports_.identity->path();
  ports_.workspace->recycle(
      copy, [ports = ports_, queue = mainQueue_, copy](std::optional<std::string> error) {
        queue->async([ports, copy, error = std::move(error)] { afterRecycle(ports, error, copy); });
      });
}

}  // namespace quillby
