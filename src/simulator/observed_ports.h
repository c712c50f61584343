#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ports/about_panel.h"
#include "ports/autostart.h"
#include "ports/file_system.h"
#include "ports/questions.h"
#include "ports/text_window.h"
#include "ports/workspace.h"

// Ports that pass every call on to a simulated backend and tell a transcript what the user would
// have seen. Only the simulation uses them.
namespace quillby::ObservedPorts {

using Print = std::function<void(const std::string&)>;

// "alert: TITLE | TEXT | BUTTON, BUTTON", line breaks written as \n.
std::string describe(const Question& question);

class StartAtLogin final : public Autostart {
 public:
  StartAtLogin(std::shared_ptr<Autostart> inner, Print print)
      : inner_(std::move(inner)), print_(std::move(print)) {}

  // The next enable or disable fails with this text, and changes nothing.
  void failNext(std::string error) { nextFailure_ = std::move(error); }
  // What the platform calls the settings that openAutostartSettings opens.
  void setSettingsName(std::string name) { settingsName_ = std::move(name); }

  AutostartState state() const override { return inner_->state(); }
  std::optional<std::string> enable() override;
  std::optional<std::string> disable() override;
  void openAutostartSettings() override;

 private:
  std::optional<std::string> attempt(const char* what,
                                     const std::function<std::optional<std::string>()>& call);

  std::shared_ptr<Autostart> inner_;
  Print print_;
  std::optional<std::string> nextFailure_;
  std::string settingsName_ = "Login Items";
};

class About final : public AboutPanel {
 public:
  About(std::shared_ptr<AboutPanel> inner, Print print)
      : inner_(std::move(inner)), print_(std::move(print)) {}
  void show(const AboutOptions& options) override;

 private:
  std::shared_ptr<AboutPanel> inner_;
  Print print_;
};

class Windows final : public TextWindows {
 public:
  Windows(std::shared_ptr<TextWindows> inner, Print print)
      : inner_(std::move(inner)), print_(std::move(print)) {}
  std::shared_ptr<TextWindow> make(const TextWindowSettings& settings) override;

 private:
  std::shared_ptr<TextWindows> inner_;
  Print print_;
};

// Why the platform will not move an item to the trash (none: it will).
using Refusal = std::function<std::optional<std::string>(const std::filesystem::path&)>;

class Workspaces final : public Workspace {
 public:
  Workspaces(std::shared_ptr<Workspace> inner, Print print, Refusal refusal)
      : inner_(std::move(inner)), print_(std::move(print)), refusal_(std::move(refusal)) {}
  void openNewInstance(const std::filesystem::path& application, Completion done) override;
  // "trash: PATH", whether or not the platform refuses it.
  void startMovingToTrash(const std::filesystem::path& item, Completion done) override;

 private:
  std::shared_ptr<Workspace> inner_;
  Print print_;
  Refusal refusal_;
};

// Tells each file written ("write: PATH") or trashed ("trash: PATH"); the rest passes through
// unseen.
class Files final : public FileSystem {
 public:
  Files(std::shared_ptr<FileSystem> inner, Print print)
      : inner_(std::move(inner)), print_(std::move(print)) {}

  std::optional<bool> isOnReadOnlyVolume(const std::filesystem::path& path) const override {
    return inner_->isOnReadOnlyVolume(path);
  }
  std::filesystem::path homeDirectory() const override { return inner_->homeDirectory(); }
  bool exists(const std::filesystem::path& path) const override { return inner_->exists(path); }
  std::optional<std::string> moveToTrash(const std::filesystem::path& path) override;
  std::optional<std::string> copy(const std::filesystem::path& from,
                                  const std::filesystem::path& to) override {
    return inner_->copy(from, to);
  }
  std::optional<std::string> writeFile(const std::filesystem::path& path,
                                       const std::string& content) override;
  std::optional<std::string> readFile(const std::filesystem::path& path) const override {
    return inner_->readFile(path);
  }

 private:
  std::shared_ptr<FileSystem> inner_;
  Print print_;
};

}  // namespace quillby::ObservedPorts
