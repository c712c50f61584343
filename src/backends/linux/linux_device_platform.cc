#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "backends/linux/doctor_probes.h"
#include "backends/linux/fd_line_output.h"
#include "backends/linux/journal_log.h"
#include "backends/linux/linux_app_identity.h"
#include "backends/linux/linux_device_ports.h"
#include "backends/linux/linux_doctor.h"
#include "backends/linux/poll_event_loop.h"
#include "backends/linux/rules/program_files.h"
#include "backends/linux/udev_rule.h"
#include "ports/host_platform.h"
#include "text/language.h"

namespace quillby {

DevicePlatform makeHostDevicePlatform(int& /*unused*/, char** /*unused*/,
                                      std::shared_ptr<const Catalog> catalog) {
  // Times of day as the user's locale writes them; numbers in JSON stay the C locale's.
  // At start, before any thread; a locale that is not installed leaves the C one, which serves.
  // NOLINTNEXTLINE(concurrency-mt-unsafe)
  static_cast<void>(std::setlocale(LC_TIME, ""));
  auto loop = std::make_shared<PollEventLoop>();
  // Unlike the tray's log, the commands' keeps their terminal output to themselves.
  auto ports = linuxDevicePorts(loop, loop, std::make_shared<JournalLog>(), std::move(catalog));
  auto output = std::make_shared<FdLineOutput>(loop, STDOUT_FILENO);
  return {std::move(loop), std::move(ports), std::move(output)};
}

int startHostApplication(char** argv, std::shared_ptr<const Catalog> catalog) {
  const Language language(std::move(catalog));
  const auto command = LinuxAppIdentity::runningExecutable();
  const auto tray = ProgramFiles::findTray(command);
  if (!tray) {
    std::string candidates;
    for (const auto& candidate : ProgramFiles::trayCandidates(command)) {
      candidates += (candidates.empty() ? "" : " ") + candidate.string();
    }
    std::cerr << "quillby: "
              << language.text("the tray application is missing; looked for %s", {candidates})
              << '\n'
              << language.text("Reinstall Quillby. The commands work without it (quillby --help).")
              << '\n';
    return 1;
  }
  // argv[0] stays what the user ran: process lists show `quillby`, as typed or as the menu has it.
  const std::string name = tray->string();
  ::execv(name.c_str(), argv);
  std::cerr << "quillby: "
            << language.text("cannot run %s: %s",
                             {name, std::error_code(errno, std::generic_category()).message()})
            << '\n';
  return 126;
}

std::vector<HostCheck> checkHost(std::shared_ptr<const Catalog> catalog) {
  return LinuxDoctor::judge(DoctorProbes::gather(), Language(std::move(catalog)));
}

std::optional<std::string> hostDeviceAccessSetup() {
  return std::string(udevRule());
}

}  // namespace quillby
