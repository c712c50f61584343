#include "backends/linux/linux_running_apps.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/linux/temp_home.h"
#include "backends/linux/test_files.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

using ProcessId = RunningApps::ProcessId;

// A process listing of the test's own, shaped like /proc.
class FakeProcesses {
 public:
  explicit FakeProcesses(fs::path root) : root_(std::move(root)) {}

  void add(const std::string& id, unsigned uid, const std::string& arguments,
           const std::string& program, const std::string& home = "/home/u") {
    const fs::path process = root_ / id;
    TestFiles::write(process / "status", "Name:\tx\nUid:\t" + std::to_string(uid) + "\t" +
                                             std::to_string(uid) + "\t0\t0\n");
    TestFiles::write(process / "cmdline", arguments);
    using namespace std::string_literals;
    TestFiles::write(
        process / "environ",
        "LANG=C\0"s + (home.empty() ? "" : "HOME=" + home + '\0') + "PATH=/usr/bin\0"s);
    if (!program.empty()) fs::create_symlink(program, process / "exe");
  }

  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

TEST(LinuxRunningAppsTest, FindsThisUsersTrayApplicationsRunByAProgramOfTheSameName) {
  TempHome home;
  FakeProcesses processes(home.outside() / "proc");
  const unsigned me = ::getuid();
  using namespace std::string_literals;
  processes.add("100", me, "/home/u/.local/bin/quillby\0"s, "/home/u/.local/bin/quillby");
  // Replaced by an install since: the kernel marks the file.
  processes.add("101", me, "quillby\0"s, "/home/u/.local/bin/quillby (deleted)");
  // Commands feeding a status bar are not the application.
  processes.add("102", me, "quillby\0watch\0--json\0"s, "/home/u/.local/bin/quillby");
  processes.add("103", me + 1, "quillby\0"s, "/home/v/.local/bin/quillby");
  processes.add("104", me, "python3\0"s, "/usr/bin/python3");
  processes.add("105", me, "quillby\0"s, "/opt/quillbyx");
  processes.add("106", me, "quillby\0"s, "");                   // gone, or not ours to look at
  processes.add("107", me, ""s, "/home/u/.local/bin/quillby");  // a zombie has no arguments
  // Another home: another user as far as copies go, such as a test's.
  processes.add("108", me, "quillby\0"s, "/tmp/t/home/.local/bin/quillby", "/tmp/t/home");
  processes.add("109", me, "quillby\0"s, "/home/u/.local/bin/quillby", "");
  processes.add("110", me, "quillby\0"s, "/home/u/.local/bin/quillby", "/home/u/");
  processes.add("self", me, "quillby\0"s, "/home/u/.local/bin/quillby");

  LinuxRunningApps apps(processes.root(), "quillby", "/home/u");
  auto found = apps.withIdentifier("local.quillby");
  std::sort(found.begin(), found.end());

  EXPECT_EQ(found, (std::vector<ProcessId>{100, 101, 110}));
  EXPECT_TRUE(apps.withIdentifier("com.shokz.connect").empty()) << "no companion on Linux";
  EXPECT_EQ(apps.current(), ::getpid());
}

TEST(LinuxRunningAppsTest, ACopyNotNamedLikeQuillbyLooksForNoOne) {
  TempHome home;
  FakeProcesses processes(home.outside() / "proc");
  processes.add("100", ::getuid(), std::string("python3\0", 8), "/usr/bin/python3");

  LinuxRunningApps apps(processes.root(), "python3", "/home/u");

  EXPECT_TRUE(apps.withIdentifier("local.quillby").empty());
}

// Without a fake: a program file named like ours, running without arguments, is found in /proc
// and asked to quit; this process never is, nor one that the port did not name.
class RealProcesses : public testing::Test {
 protected:
  RealProcesses() {
    fs::create_directories(program.parent_path());
    fs::copy_file("/bin/cat", program);
  }
  ~RealProcesses() override {
    for (const pid_t child : children) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
  }

  // A copy that waits on its input until the end of the test.
  pid_t start() {
    int input[2];
    if (::pipe(input) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
      // A disposition an earlier test in this process left (termination signals ignored), or the
      // shell's, would outlive the exec and make the copy deaf to being asked to quit.
      ::signal(SIGTERM, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::dup2(input[0], STDIN_FILENO);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(input[0]);
    children.push_back(child);
    return child;
  }

  // Waits for the copy's exec, which the listing sees only once it is done.
  static bool listed(const LinuxRunningApps& apps, pid_t child) {
    for (int attempt = 0; attempt < 500; ++attempt) {
      const auto found = apps.withIdentifier("local.quillby");
      if (std::find(found.begin(), found.end(), child) != found.end()) return true;
      ::usleep(10'000);
    }
    return false;
  }

  TempHome home;
  fs::path program = home.outside() / "bin/quillby";
  std::vector<pid_t> children;
};

TEST_F(RealProcesses, TheOlderCopyIsAskedToQuit) {
  const pid_t older = start();
  LinuxRunningApps apps("/proc", "quillby", home.home());
  ASSERT_TRUE(listed(apps, older));

  apps.terminate(::getpid());
  apps.terminate(older);

  int status = 0;
  ASSERT_EQ(::waitpid(older, &status, 0), older);
  children.clear();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

TEST_F(RealProcesses, AProcessThePortDidNotNameKeepsRunning) {
  const pid_t other = start();
  ASSERT_TRUE(listed(LinuxRunningApps("/proc", "quillby", home.home()), other));

  LinuxRunningApps apps("/proc", "quillby", home.home());
  apps.terminate(other);

  EXPECT_EQ(::waitpid(other, nullptr, WNOHANG), 0) << "still running";
}

}  // namespace
}  // namespace quillby
