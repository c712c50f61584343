#include "install/installer.h"

#include <array>
#include <filesystem>
#include <utility>

namespace quillby {
namespace {

namespace fs = std::filesystem;

using Place = InstallRules::Place;

// With the application in front, so that the dialog is not lost behind another's windows.
Answer ask(const Platform& ports, const Question& question) {
  ports.application->activate();
  return ports.questions->ask(question);
}

Question failure(std::string title, std::string text) {
  return {.title = std::move(title), .text = std::move(text), .style = Question::Style::warning};
}

// A copy the package manager installed: only what is the user's is offered.
Question managedUninstallConfirmation(const InstallRules::Words& words, const Language& language) {
  const auto& managed = *words.managedCopy;
  return {.title = language.text(words.uninstallTitle),
          .text = language.text(managed.text.c_str(), {managed.removal}),
          .buttons = {language.text(managed.button.c_str()), language.text("Cancel")}};
}

Question moveQuestion(const InstallRules::Words& words, const std::string& where,
                      const Language& language) {
  return {.title = language.text(words.moveTitle),
          .text = language.text("It is running from %s.", {where}) + " " +
                  language.text(words.moveReason),
          .buttons = {language.text(words.moveButton), language.text(words.declineButton)},
          .dontAskAgainLabel = language.text(words.dontAskAgain)};
}

Question loginQuestion(const InstallRules::Words& words, const Language& language) {
  return {.title = language.text("Start Quillby when you log in?"),
          .text = language.text(words.loginReason) + " " +
                  language.text("You can change this later from the menu."),
          .buttons = {language.text("Start at Login"), language.text("No Thanks")}};
}

Question moveFailed(const InstallRules::Words& words, const std::string& error,
                    const Language& language) {
  return failure(language.text("Could not move the app"),
                 error + "\n\n" + language.text(words.moveFailedHint));
}

Question uninstallConfirmation(const InstallRules::Words& words, const Language& language) {
  return {.title = language.text(words.uninstallTitle),
          .text = language.text(words.uninstallText),
          .buttons = {language.text("Uninstall"), language.text("Cancel")}};
}

// A path as a person reads it, in UTF-8 on every system (Windows' narrow form of a path is its
// ANSI code page, which cannot hold every name and fails on those it cannot).
std::string readable(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// A path may end in a separator; its name is the last real component.
fs::path withoutTrailingSeparators(fs::path path) {
  while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  // "/a/b/" has no file name, so it is cut to "/a/b". The root has no relative part, which ends
  // the loop there.
  return path;
}

// What the move works on.
struct Move {
  const Platform& ports;
  const Language& language;
  fs::path source;
  fs::path destination;
};

// One step of the move: none when it went well, else why the move ends there.
using MoveStep = std::optional<std::string> (*)(const Move&);

// Reached through another spelling of its path, the copy may already be the destination:
// trashing "the installed copy" would then trash the running app itself.
std::optional<std::string> refuseTheRunningCopy(const Move& move) {
  if (withoutTrailingSeparators(move.source).lexically_normal() != move.destination) {
    return std::nullopt;
  }
  return move.language.text(move.ports.installRules->words().alreadyInstalled);
}

// Other copies would keep the old copy busy and confuse which one runs.
std::optional<std::string> stopOtherCopies(const Move& move) {
  auto& apps = *move.ports.runningApps;
  if (const auto identifier = move.ports.identity->identifier()) {
    const auto current = apps.current();
    for (const auto app : apps.withIdentifier(*identifier)) {
      if (app != current) apps.terminate(app);
    }
  }
  return std::nullopt;
}

std::optional<std::string> trashOlderCopy(const Move& move) {
  if (!move.ports.files->exists(move.destination)) return std::nullopt;
  return move.ports.files->moveToTrash(move.destination);
}

std::optional<std::string> copyTheApp(const Move& move) {
  return move.ports.files->copy(move.source, move.destination);
}

// Writes or copies a file that goes with the installed copy.
std::optional<std::string> placeCompanion(FileSystem& files,
                                          const InstallRules::Companion& companion) {
  if (companion.source.empty()) return files.writeFile(companion.path, companion.content);
  // An older copy's goes where the older copy went.
  if (files.exists(companion.path)) {
    if (auto error = files.moveToTrash(companion.path)) return error;
  }
  return files.copy(companion.source, companion.path);
}

std::optional<std::string> placeCompanions(const Move& move) {
  auto& files = *move.ports.files;
  for (const auto& companion :
       move.ports.installRules->companions(move.destination, files.homeDirectory())) {
    if (auto error = placeCompanion(files, companion)) return error;
  }
  return std::nullopt;
}

// In order; the first that fails ends the move, and none after it runs.
constexpr std::array<MoveStep, 5> moveSteps{&refuseTheRunningCopy, &stopOtherCopies,
                                            &trashOlderCopy, &copyTheApp, &placeCompanions};

std::optional<std::string> firstFailure(const Move& move) {
  for (const MoveStep step : moveSteps) {
    if (auto error = step(move)) return error;
  }
  return std::nullopt;
}

// Runs on the main queue, once the workspace has answered.
void afterOpen(const Platform& ports, const std::optional<std::string>& error) {
  if (error) {
    ask(ports, failure(Language(ports.catalog).text("Moved, but could not open the app"), *error));
    return;
  }
  ports.application->terminate();
}

// The copy in its new place takes over: this one quits once it has opened.
void openNewCopy(const Platform& ports, const std::shared_ptr<WorkQueue>& mainQueue,
                 const fs::path& copy) {
  ports.workspace->openNewInstance(
      copy, [ports, queue = mainQueue](std::optional<std::string> error) {
        queue->post([ports, error = std::move(error)] { afterOpen(ports, error); });
      });
}

void showTrashFailed(const Platform& ports, const std::string& error, const fs::path& item) {
  const auto& words = ports.installRules->words();
  const Language language(ports.catalog);
  ask(ports, failure(language.text(words.trashFailedTitle),
                     error + "\n\n" + language.text(words.trashFailedHint, {readable(item)})));
}

void afterTrash(const Platform& ports, const std::optional<std::string>& error,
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

Installer::Installer(Platform platform, std::shared_ptr<WorkQueue> mainQueue)
    : ports_(std::move(platform)), mainQueue_(std::move(mainQueue)), language_(ports_.catalog) {}

InstallRules::Place Installer::location() const {
  const fs::path copy = ports_.identity->path();
  // When the volume cannot be determined, it counts as writable.
  const bool readOnly = ports_.files->isOnReadOnlyVolume(copy).value_or(false);
  return ports_.installRules->classify(copy, ports_.files->homeDirectory(), readOnly);
}

std::optional<std::string> Installer::setLaunchAtLogin(bool enabled) {
  return enabled ? ports_.autostart->enable() : ports_.autostart->disable();
}

void Installer::runFirstLaunchFlow() {
  if (uninstalling_) return;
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
  if (ports_.autostart->state() == AutostartState::on) return;

  const auto& words = ports_.installRules->words();
  if (ask(ports_, loginQuestion(words, language_)).button != 0) return;
  if (const auto error = setLaunchAtLogin(true)) {
    ask(ports_, failure(language_.text("Could not turn on launch at login"), *error));
    return;
  }
  if (ports_.autostart->state() == AutostartState::waitingForApproval) {
    if (words.approval) {
      ask(ports_,
          failure(language_.text(words.approval->title), language_.text(words.approval->text)));
    }
    ports_.autostart->openAutostartSettings();
  }
}

void Installer::offerMove(Place where) {
  if (moveDeclinedForGood()) return;
  const Answer answer = ask(
      ports_, moveQuestion(ports_.installRules->words(), locationDescription(where), language_));
  if (answer.dontAskAgain) setFlag(*ports_.settings, skipMoveKey, true);
  if (answer.button == 0) moveToInstallFolder();
}

bool Installer::moveDeclinedForGood() const {
  return flag(*ports_.settings, skipMoveKey) || flag(*ports_.settings, formerSkipMoveKey);
}

std::string Installer::locationDescription(Place where) const {
  if (where == Place::temporary) return language_.text(ports_.installRules->words().temporaryPlace);
  return ports_.installRules->placeName(
      withoutTrailingSeparators(ports_.identity->path()).parent_path(),
      ports_.files->homeDirectory());
}

std::optional<fs::path> Installer::destination() const {
  // Without the trimming, a path ending in a separator would give an empty name and be refused.
  const fs::path name = withoutTrailingSeparators(ports_.identity->path()).filename();
  // A name that would climb out of the install folder or name the folder itself.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  // Normalised so that moveToInstallFolder can compare it with the source path, which it
  // normalises in the same way.
  return (ports_.installRules->installFolder(ports_.files->homeDirectory()) / name)
      .lexically_normal();
}

void Installer::moveToInstallFolder() {
  const auto& words = ports_.installRules->words();
  const fs::path source = ports_.identity->path();
  const auto destination = this->destination();
  const auto failed = destination ? firstFailure({ports_, language_, source, *destination})
                                  : std::optional<std::string>(language_.text(words.unusableName));
  if (failed) {
    ask(ports_, moveFailed(words, *failed, language_));
    return;
  }
  openNewCopy(ports_, mainQueue_, *destination);
}

void Installer::uninstall() {
  const auto& words = ports_.installRules->words();
  if (location() == Place::temporary) {
    ask(ports_, failure(language_.text(words.uninstallRefusalTitle),
                        language_.text(words.uninstallRefusalText)));
    return;
  }
  const fs::path copy = ports_.identity->path();
  const bool managed = words.managedCopy && ports_.installRules->isManaged(copy);
  const auto confirmation = managed ? managedUninstallConfirmation(words, language_)
                                    : uninstallConfirmation(words, language_);
  if (ask(ports_, confirmation).button != 0) return;
  uninstalling_ = true;

  // Launch at login that will not turn off must not keep the app from leaving.
  ports_.autostart->disable();
  ports_.settings->clear();
  // The package manager removes its copy; what was the user's is gone, and so is this copy.
  if (managed) return ports_.application->terminate();
  ports_.workspace->startMovingToTrash(
      copy, [ports = ports_, queue = mainQueue_, copy](std::optional<std::string> error) {
        queue->post([ports, copy, error = std::move(error)] { afterTrash(ports, error, copy); });
      });
}

}  // namespace quillby
