/*
 * Stands between the application and a simulated backend, printing transcript lines as calls pass
 * through. Most printing calls tell the line first and then forward, so it precedes whatever the
 * backend does. Enabling and disabling at login print afterwards instead, because their line
 * contains the outcome. Two cases stop short of the backend: an armed login failure and a refused
 * move to the trash.
 */
#include "simulator/observed_ports.h"

#include <utility>

namespace quillby::ObservedPorts {
namespace {

std::string oneLine(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// A window that tells each time it comes to the front.
class ShownWindow final : public TextWindow {
 public:
  ShownWindow(std::shared_ptr<TextWindow> inner, std::string title, Print print)
      : inner_(std::move(inner)), title_(std::move(title)), print_(std::move(print)) {}
  void show() override {
    print_("window: " + title_);
    inner_->show();
  }

 private:
  std::shared_ptr<TextWindow> inner_;
  std::string title_;
  Print print_;
};

}  // namespace

std::string describe(const Question& question) {
  std::string buttons;
  for (const auto& button : question.buttons) {
    if (!buttons.empty()) buttons += ", ";
    buttons += button;
  }
  // Without buttons of its own a question shows the platform's single default one.
  if (buttons.empty()) buttons = "OK";
  return "alert: " + oneLine(question.title) + " | " + oneLine(question.text) + " | " + buttons;
}

// Shared path of enable and disable: an empty result means success, and any error text goes both
// to the transcript and back to the caller.
std::optional<std::string> StartAtLogin::attempt(
    const char* what, const std::function<std::optional<std::string>()>& call) {
  if (nextFailure_) {
    // std::exchange empties the slot while taking the text, so the attempt after this one reaches
    // the backend again.
    auto error = std::exchange(nextFailure_, std::nullopt);
    print_(std::string("login item: ") + what + " failed: " + *error);
    return error;
  }
  auto error = call();
  print_(std::string("login item: ") + what + (error ? " failed: " + *error : ""));
  return error;
}

std::optional<std::string> StartAtLogin::enable() {
  return attempt("register", [this] { return inner_->enable(); });
}

std::optional<std::string> StartAtLogin::disable() {
  return attempt("unregister", [this] { return inner_->disable(); });
}

void StartAtLogin::openAutostartSettings() {
  print_("settings: " + settingsName_);
  inner_->openAutostartSettings();
}

void About::show(const AboutOptions& options) {
  // With applicationVersion "1.2" and version "34" the line ends in "version 1.2 (34)"; an empty
  // version drops the parentheses.
  print_("panel: About Quillby | version " + options.applicationVersion +
         (options.version.empty() ? "" : " (" + options.version + ")"));
  inner_->show(options);
}

std::shared_ptr<TextWindow> Windows::make(const TextWindowSettings& settings) {
  // The wrapper keeps the title given at creation, and prints it again at every show.
  return std::make_shared<ShownWindow>(inner_->make(settings), settings.title, print_);
}

void Workspaces::openNewInstance(const std::filesystem::path& application, Completion done) {
  print_("open new instance: " + application.string());
  inner_->openNewInstance(application, std::move(done));
}

void Workspaces::startMovingToTrash(const std::filesystem::path& item, Completion done) {
  print_("trash: " + item.string());
  // Calling an empty std::function throws, so refusal_ is tested first. A refusal runs done right
  // here, before this function returns.
  if (auto refused = refusal_ ? refusal_(item) : std::nullopt) {
    done(std::move(refused));
    return;
  }
  inner_->startMovingToTrash(item, std::move(done));
}

std::optional<std::string> Files::moveToTrash(const std::filesystem::path& path) {
  print_("trash: " + path.string());
  return inner_->moveToTrash(path);
}

std::optional<std::string> Files::writeFile(const std::filesystem::path& path,
                                            const std::string& content) {
  print_("write: " + path.string());
  return inner_->writeFile(path, content);
}

}  // namespace quillby::ObservedPorts
