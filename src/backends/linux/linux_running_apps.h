#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ports/running_apps.h"

namespace quillby {

// Running applications on Linux. Nothing names a process by an application identifier here, so our
// own is looked for the way a user would see it: this user's processes, in the same home, that run
// a program file of the same name as this one with no command (the tray application, never `quillby
// watch` feeding a status bar). Only a name that begins with "quillby" is looked for, so that a
// copy renamed to something common never stops a stranger. The headset maker offers no companion
// application on Linux: it is never found, so the control link is always closed at quit.
class LinuxRunningApps final : public RunningApps {
 public:
  // procRoot: where the processes are listed (/proc); programName: this copy's file name; home:
  // the HOME of this process.
  LinuxRunningApps(std::filesystem::path procRoot, std::string programName,
                   std::filesystem::path home);

  std::vector<ProcessId> withIdentifier(std::string_view identifier) const override;
  // This process's id.
  ProcessId current() const override;
  // SIGTERM, and only to a process this port named: never one that merely has that number.
  void terminate(ProcessId application) override;

 private:
  bool isOurApplication(const std::filesystem::path& process) const;

  std::filesystem::path procRoot_;
  std::string programName_;
  std::string home_;
  mutable std::set<ProcessId> named_;
};

}  // namespace quillby
