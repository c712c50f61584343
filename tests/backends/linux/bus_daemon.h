#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "backends/linux/test_files.h"

namespace quillby {

// A dbus-daemon of the test's own, so that no test talks to the machine's buses. Its only service
// folder is one of its own, holding a service file for each activatable name and nothing else:
// `dbus-daemon --session` would also read the machine's folders, where a desktop's packages name
// the very services the tests ask about, and those XDG_DATA_HOME and XDG_DATA_DIRS point to.
// Stopped, and its folder removed, with the object.
class BusDaemon {
 public:
  explicit BusDaemon(const std::vector<std::string>& activatable = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillby-bus-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "services");
    for (const auto& name : activatable) {
      // Listing the activatable names starts none of them; one that is started fails at once.
      TestFiles::write(folder_ / "services" / (name + ".service"),
                       "[D-BUS Service]\nName=" + name + "\nExec=/bin/false\n");
    }
    TestFiles::write(folder_ / "bus.conf", config());
    start();
  }
  ~BusDaemon() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    if (output_ >= 0) ::close(output_);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  BusDaemon(const BusDaemon&) = delete;
  BusDaemon& operator=(const BusDaemon&) = delete;

  bool isRunning() const { return !address_.empty(); }
  const std::string& address() const { return address_; }

 private:
  // A session bus as the system's session.conf makes it, without its standard service folders
  // and includes.
  std::string config() const {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:path=" +
           (folder_ / "bus").string() +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <servicedir>" +
           (folder_ / "services").string() +
           "</servicedir>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
  }

  void start() {
    std::array<int, 2> pipe{-1, -1};
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    std::string program = "dbus-daemon";
    std::string configFile = "--config-file=" + (folder_ / "bus.conf").string();
    std::string noFork = "--nofork";
    std::string printAddress = "--print-address=1";
    std::array<char*, 5> argv{program.data(), configFile.data(), noFork.data(), printAddress.data(),
                              nullptr};
    if (::posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    // Kept open: the daemon must never write to a closed pipe.
    output_ = pipe[0];
    if (pid_ > 0) address_ = firstLine(output_);
  }

  // The address, printed once the daemon listens; none if it ends or is silent for long.
  static std::string firstLine(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string text;
    while (text.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return {};
      pollfd ready{fd, POLLIN, 0};
      const int polled = ::poll(&ready, 1, static_cast<int>(left));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return {};
      std::array<char, 256> buffer{};
      const ssize_t count = ::read(fd, buffer.data(), buffer.size());
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return {};
      text.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return text.substr(0, text.find('\n'));
  }

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int output_ = -1;
  std::string address_;
};

}  // namespace quillby
