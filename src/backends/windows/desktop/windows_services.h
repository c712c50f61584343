#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backends/windows/message_loop.h"
#include "ports/app_identity.h"
#include "ports/application.h"
#include "ports/file_system.h"
#include "ports/running_apps.h"
#include "ports/workspace.h"

namespace quillby {

// The running copy: this program's executable, the project's version and license.
class WindowsAppIdentity final : public AppIdentity {
 public:
  static constexpr std::string_view applicationIdentifier = "local.quillby";

  explicit WindowsAppIdentity(std::filesystem::path executable)
      : executable_(std::move(executable)) {}

  std::filesystem::path path() const override { return executable_; }
  std::optional<std::string> identifier() const override;
  std::optional<std::string> version() const override;
  std::optional<std::string> build() const override { return std::nullopt; }
  std::optional<std::string> licenseText() const override;

 private:
  std::filesystem::path executable_;
};

// Quitting from the menu takes the loop's road for a request to end, as the console's Ctrl-C does.
class WindowsApplication final : public Application {
 public:
  explicit WindowsApplication(std::weak_ptr<MessageLoop> loop) : loop_(std::move(loop)) {}

  // Windows lets the program that the user just clicked come to the front: the windows raise
  // themselves when shown.
  void activate() override {}
  void terminate() override;

 private:
  std::weak_ptr<MessageLoop> loop_;
};

// Files, the Recycle Bin and the user's folders. The install folder's own folders go when their
// last file does, so that an uninstall leaves nothing of it behind.
class WindowsFileSystem final : public FileSystem {
 public:
  WindowsFileSystem(std::filesystem::path home, std::filesystem::path installFolder)
      : home_(std::move(home)), installFolder_(std::move(installFolder)) {}

  std::optional<bool> isOnReadOnlyVolume(const std::filesystem::path& path) const override;
  std::filesystem::path homeDirectory() const override { return home_; }
  bool exists(const std::filesystem::path& path) const override;
  // To the Recycle Bin (IFileOperation, recycling on delete), then the install folder's emptied
  // folders.
  std::optional<std::string> moveToTrash(const std::filesystem::path& path) override;
  std::optional<std::string> copy(const std::filesystem::path& from,
                                  const std::filesystem::path& to) override;
  std::optional<std::string> writeFile(const std::filesystem::path& path,
                                       const std::string& content) override;
  std::optional<std::string> readFile(const std::filesystem::path& path) const override;

  // Through the shell, as Explorer's Delete does: none on success, else why not.
  static std::optional<std::string> recycle(const std::filesystem::path& path);

 private:
  void removeEmptiedFolders(std::filesystem::path folder) const;

  std::filesystem::path home_;
  std::filesystem::path installFolder_;
};

// Starting programs and recycling the running copy. Once the copy in the install folder has gone,
// so does what registered it with Windows: the Apps & features entry, and Explorer's switch for
// its Run value.
class WindowsWorkspace final : public Workspace {
 public:
  WindowsWorkspace(std::shared_ptr<WindowsFileSystem> files, std::filesystem::path installFolder)
      : files_(std::move(files)), installFolder_(std::move(installFolder)) {}

  void openNewInstance(const std::filesystem::path& application, Completion done) override;
  void startMovingToTrash(const std::filesystem::path& item, Completion done) override;

  // The Apps & features entry that the installer writes.
  static constexpr const wchar_t* uninstallKey =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillby";

 private:
  std::shared_ptr<WindowsFileSystem> files_;
  std::filesystem::path installFolder_;
};

// This user's running programs, by their executable's name: Quillby's tray application, and the
// headset maker's companion. Only a process this port named is ever asked to quit.
class WindowsRunningApps final : public RunningApps {
 public:
  std::vector<ProcessId> withIdentifier(std::string_view identifier) const override;
  ProcessId current() const override;
  // Asks its message loop's window to close: the program quits as from its menu.
  void terminate(ProcessId application) override;

  // The executables an identifier stands for.
  static std::vector<std::wstring> executablesOf(std::string_view identifier);

 private:
  mutable std::set<ProcessId> named_;
};

}  // namespace quillby
