/*
 * Runs the doctor's probes against small worlds built by the tests: simulated USB devices, folders
 * of rules, a private session bus, an X server and an imitation of the process folder. Most probes
 * are told where to look, by path, address, display or user id; the dongle scan takes no argument
 * and sees the simulated devices through umockdev's preload library. Where access lists or Xvfb
 * are not to be had, the tests that need them are skipped, whereas the bus test fails without its
 * daemon.
 */
#include "backends/linux/doctor_probes.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <umockdev.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backends/linux/rules/desktop_entry.h"
#include "backends/linux/session_bus.h"
#include "backends/linux/temp_home.h"
#include "e2e/umockdev_world.h"
#include "support/case_table.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Makes the parent folders and replaces any earlier content. The temporary stream is closed at the
// end of its statement, so a probe called next reads the whole text.
void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << content;
}

// A udev world of the test's making, for the dongle scan.
class DongleScanTest : public ::testing::Test {
 protected:
  DongleScanTest() : testbed_(umockdev_testbed_new()) {}
  ~DongleScanTest() override { g_object_unref(testbed_); }

  void SetUp() override {
    // Without the preload library the scan would look at the machine's real devices. A fatal
    // failure in SetUp keeps the test body from running.
    ASSERT_TRUE(umockdev_in_mock_environment())
        << "run with umockdev's preload library, as CTest does";
  }

  void add(const std::vector<e2e::UsbDevice>& devices) {
    GError* error = nullptr;
    ASSERT_TRUE(umockdev_testbed_add_from_string(testbed_,
                                                 e2e::umockdevDescription(devices).c_str(), &error))
        << (error ? error->message : "");
  }

  UMockdevTestbed* testbed_;
};

TEST_F(DongleScanTest, FindsTheDonglesNodesAndTellsItsControlInterface) {
  auto dongle = e2e::dongle(3, 2);
  dongle.interfaces.back().uaccess = true;
  add({dongle, e2e::otherVendor(5)});
  const auto scan = DoctorProbes::scanDongle();
  ASSERT_EQ(scan.nodes.size(), 2U);
  // The test does not rely on the order of the nodes: it takes the one flagged as protocol for the
  // control interface and the other for the keyboard. Were both flagged, the check on the keyboard
  // below would fail.
  const auto& control = scan.nodes[0].protocol ? scan.nodes[0] : scan.nodes[1];
  const auto& keyboard = scan.nodes[0].protocol ? scan.nodes[1] : scan.nodes[0];
  EXPECT_EQ(control.devnode, "/dev/hidraw3");
  EXPECT_EQ(control.interfaceNumber, dongle.interfaces.back().number);
  EXPECT_FALSE(keyboard.protocol);
  EXPECT_EQ(keyboard.devnode, "/dev/hidraw2");
  EXPECT_EQ(scan.otherProduct, std::nullopt);
}

TEST_F(DongleScanTest, NoDongleIsNoNodesAndNamesAnotherProductOfTheMaker) {
  // Scanned once before anything is added, so an empty world is covered too.
  EXPECT_THAT(DoctorProbes::scanDongle().nodes, IsEmpty());
  add({e2e::otherProduct(2), e2e::otherVendor(3)});
  const auto scan = DoctorProbes::scanDongle();
  EXPECT_THAT(scan.nodes, IsEmpty());
  // The other product is reported by its id, while the device of another vendor added beside it is
  // not.
  EXPECT_EQ(scan.otherProduct, 0x2F07);
}

TEST_F(DongleScanTest, TellsANodeThatUdevTaggedForTheSeat) {
  auto tagged = e2e::dongle(0);
  tagged.interfaces[0].uaccess = true;
  add({tagged});
  auto scan = DoctorProbes::scanDongle();
  ASSERT_EQ(scan.nodes.size(), 1U);
  EXPECT_TRUE(scan.nodes[0].uaccess);
}

TEST(DoctorProbesTest, RulesCountOnlyWhereUdevReadsThemAndUnderItsNames) {
  TempHome home;
  const fs::path read = home.outside() / "etc/udev/rules.d";
  const fs::path alsoRead = home.outside() / "usr/lib/udev/rules.d";
  const fs::path wrong = home.outside() / "usr/local/etc/udev/rules.d";
  const std::string rule = "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"3511\", TAG+=\"uaccess\"\n";
  writeFile(read / "70-quillby.rules", rule);
  // In the right folder and well named, but about another vendor, so it must appear in neither
  // list.
  writeFile(read / "50-other.rules", "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"046d\"\n");
  writeFile(read / "71-quillby.rule", rule);  // not a .rules file: udev skips it
  writeFile(alsoRead / "70-quillby.rules", rule);
  writeFile(wrong / "70-quillby.rules", rule);
  // The last folder of each list is not created by the test: probing one that does not exist must
  // neither fail nor add anything.
  const auto rules = DoctorProbes::findRules({read, alsoRead, home.outside() / "run/udev/rules.d"},
                                             {wrong, home.outside() / "nowhere"});
  EXPECT_THAT(rules.installed, ElementsAre((read / "70-quillby.rules").string(),
                                           (alsoRead / "70-quillby.rules").string()));
  // A wrong name in a folder udev reads counts as misplaced, just like a good name in a folder it
  // does not read.
  EXPECT_THAT(rules.misplaced, ElementsAre((read / "71-quillby.rule").string(),
                                           (wrong / "70-quillby.rules").string()));
}

// A POSIX access list as the kernel stores it: version 2, then tag, permissions and id.
std::string aclBytes(const std::vector<std::array<std::uint32_t, 3>>& entries) {
  std::string bytes;
  // Writes the lowest byte first, so put(2, 4) gives 02 00 00 00. An entry takes 2 + 2 + 4 = 8
  // bytes, which makes 4 + 5 * 8 = 44 bytes for the lists of five entries below.
  const auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  for (const auto& [tag, permissions, id] : entries) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  }
  return bytes;
}

TEST(DoctorProbesTest, TheAccessListGrantsReadingAndWritingToThisUserOrNot) {
  TempHome home;
  const fs::path node = home.outside() / "hidraw0";
  writeFile(node, "");
  // No list is an answer of its own, distinct from a list that refuses.
  EXPECT_EQ(DoctorProbes::aclGrants(node.string(), 1000), std::nullopt) << "no list at all";
  // The tags tell the kinds of entry apart. Those that belong to no particular user or group carry
  // the all-ones id.
  constexpr std::uint32_t userObj = 0x01, user = 0x02, group = 0x04, mask = 0x10, other = 0x20,
                          anyone = 0xFFFFFFFF;
  const auto set = [&](const std::string& acl) {
    return ::setxattr(node.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  };
  // Permission 6 is reading (4) plus writing (2). The mask caps what a named user gets, so it must
  // allow 6 as well for the entry of user 1000 to count in full.
  if (!set(aclBytes({{userObj, 6, anyone},
                     {user, 6, 1000},
                     {group, 0, anyone},
                     {mask, 6, anyone},
                     {other, 0, anyone}}))) {
    GTEST_SKIP() << "this file system keeps no access lists";
  }
  EXPECT_EQ(DoctorProbes::aclGrants(node.string(), 1000), true);
  EXPECT_EQ(DoctorProbes::aclGrants(node.string(), 1001), false) << "another user's entry";
  // Now the named user has 4 under a mask of 6: 4 & 6 = 4, which lacks the 2 for writing.
  ASSERT_TRUE(set(aclBytes({{userObj, 6, anyone},
                            {user, 4, 1000},
                            {group, 0, anyone},
                            {mask, 6, anyone},
                            {other, 0, anyone}})));
  EXPECT_EQ(DoctorProbes::aclGrants(node.string(), 1000), false) << "reading alone";
}

// A notification server counts when it runs and when the bus would start it on demand; a tray
// host only when it runs: a watcher the bus has yet to start hosts no icon.
TEST(DoctorProbesTest, SessionBusNamesWithAndWithoutATrayHostAndNotificationServer) {
  EXPECT_FALSE(DoctorProbes::sessionBusNames("unix:path=/nonexistent/bus").connected);

  const std::string watcher = "org.kde.StatusNotifierWatcher";
  const std::string server = "org.freedesktop.Notifications";
  // Where a session bus's standard service folders would find a server: the test's bus must not.
  TempHome home;
  // Service files are planted in both the data folder and the one named here. The "neither" case
  // would see a notification server if the test's bus took them up, so it also proves the bus is
  // cut off from such folders.
  home.set("XDG_DATA_DIRS", home.outside());
  for (const fs::path& data : {home.data(), home.outside()}) {
    writeFile(data / "dbus-1" / "services" / (server + ".service"),
              "[D-BUS Service]\nName=" + server + "\nExec=/bin/false\n");
  }
  struct Case {
    std::string name;
    std::vector<std::string> activatable;
    std::vector<std::string> running;
    bool watcher;
    bool notifications;
  };
  // The middle row holds the difference between the two names: both can be started on demand, yet
  // only the notification server counts.
  const Case cases[] = {
      {"neither", {}, {}, false, false},
      {"both activatable", {watcher, server}, {}, false, true},
      {"both running", {}, {watcher, server}, true, true},
  };
  testing::forEachCase(cases, [](const Case& c) {
    // A new bus for each case, so no name claimed earlier is still held.
    SessionBus bus(c.activatable);
    ASSERT_TRUE(bus.isRunning()) << "dbus-daemon is needed";
    for (const auto& name : c.running) ASSERT_TRUE(bus.claim(name)) << name;
    const auto names = DoctorProbes::sessionBusNames(bus.address());
    EXPECT_TRUE(names.connected);
    EXPECT_EQ(names.statusNotifierWatcher, c.watcher);
    EXPECT_EQ(names.notifications, c.notifications);
  });
}

// An X server of the test's own (Xvfb), stopped with the object.
class VirtualDisplay {
 public:
  // Xvfb chooses a display no other server holds (-displayfd) and says which once it listens:
  // neither another X server on the machine nor a stale lock of one gets in the way.
  VirtualDisplay() {
    // The pipe brings the display number back from Xvfb. If it cannot be made, the name stays
    // empty and ready() says no.
    int chosen[2];
    if (::pipe2(chosen, O_CLOEXEC) != 0) return;
    // The machine's server, without what this test program runs with preloaded (a sanitizer's
    // runtime, with which Xvfb ends at once, and umockdev's).
    std::vector<char*> environment;
    // Only the pointers are collected; the strings remain those of this process's environment.
    // rfind from position 0 is a test for a prefix.
    for (char** setting = environ; *setting != nullptr; ++setting) {
      if (std::string_view(*setting).rfind("LD_PRELOAD=", 0) != 0) environment.push_back(*setting);
    }
    environment.push_back(nullptr);
    // The strings must outlive the pointers to them collected below. Without -noreset the server
    // would reset whenever its last client left, as happens when ready() or a probe disconnects.
    std::array<std::string, 6> words{"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> arguments;
    for (auto& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    // The argument and environment lists are complete before the fork, so the child has no memory
    // to allocate between fork and exec.
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::dup2(chosen[1], 3);
      ::execvpe("Xvfb", arguments.data(), environment.data());
      ::_exit(127);
    }
    ::close(chosen[1]);
    // A loaded machine may take long to get there; an Xvfb that ended (none installed) never does.
    pollfd readable{chosen[0], POLLIN, 0};
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits in steps of at most 100 ms until the deadline; a failed fork, which leaves -1, skips
    // the loop.
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      if (::poll(&readable, 1, 100) > 0) {
        std::array<char, 16> buffer{};
        const auto count = ::read(chosen[0], buffer.data(), buffer.size());
        // A read of 0 bytes means that no writing end is open any more. This process has closed
        // its own, so an Xvfb that ended stops the wait at once instead of after 30 seconds.
        if (count <= 0) break;
        number.append(buffer.data(), static_cast<std::size_t>(count));
        // The number may arrive in pieces; the line break tells that it is complete.
        if (number.find('\n') != std::string::npos) break;
      }
    }
    ::close(chosen[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    // "99\n" has by now lost its line break and becomes ":99". With nothing read, the name stays
    // empty.
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    // The check matters: kill() with -1 would signal every process this user may signal. Waiting
    // afterwards reaps the child, so it does not linger as a zombie.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would stop the same server a second time.
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ready() const {
    if (name_.empty()) return false;
    xcb_connection_t* connection = xcb_connect(name_.c_str(), nullptr);
    // xcb_connect reports failure through the connection's error state, not a null pointer, and
    // even a failed connection has to be released with xcb_disconnect.
    const bool ok = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return ok;
  }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  pid_t pid_ = -1;
};

// Takes the system tray selection of screen 0, as an XEmbed tray does, for as long as it lives.
class TrayOwner {
 public:
  explicit TrayOwner(const std::string& display)
      : connection_(xcb_connect(display.c_str(), nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    // A selection is owned by a window, so one is needed even though it is input-only and is never
    // shown.
    const xcb_window_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const std::string name = "_NET_SYSTEM_TRAY_S0";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    xcb_set_selection_owner(connection_, window, atom->atom, XCB_CURRENT_TIME);
    // Replies from xcb are allocated with malloc and belong to the caller.
    std::free(atom);
    xcb_aux_sync();
  }
  // Closing the connection makes the server destroy the window and drop its selection, which is
  // how the tray goes away.
  ~TrayOwner() { xcb_disconnect(connection_); }
  TrayOwner(const TrayOwner&) = delete;
  TrayOwner& operator=(const TrayOwner&) = delete;

 private:
  // Makes a round trip: the server handles a connection's requests in order, so once this reply is
  // here the selection is taken. Without it, the probe's own connection could ask before the claim
  // had arrived.
  void xcb_aux_sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }
  xcb_connection_t* connection_;
};

TEST(DoctorProbesTest, AnXEmbedTrayIsTheOwnerOfTheSystemTraySelection) {
  EXPECT_EQ(DoctorProbes::xembedTray(":none"), std::nullopt) << "no X server answers";
  VirtualDisplay display;
  if (!display.ready()) GTEST_SKIP() << "Xvfb is needed";
  // A server without a tray gives false; an empty answer is kept for no server at all.
  EXPECT_EQ(DoctorProbes::xembedTray(display.name().c_str()), false);
  {
    TrayOwner tray(display.name());
    EXPECT_EQ(DoctorProbes::xembedTray(display.name().c_str()), true);
  }
  EXPECT_EQ(DoctorProbes::xembedTray(display.name().c_str()), false) << "the tray has gone";
}

TEST(DoctorProbesTest, TheAutostartEntrySaysWhatItStartsAndWhetherItIsOn) {
  TempHome home;
  const fs::path entry = home.outside() / "autostart" / "quillby.desktop";
  EXPECT_FALSE(DoctorProbes::readAutostart(entry).exists);
  struct Case {
    std::string name;
    fs::path program;
    std::string more;
    bool hidden;
  };
  // The path with quotes, a percent sign, a dollar sign, backticks and a backslash must come back
  // exactly as given, so reading has to undo what launchLines did to write it.
  const Case cases[] = {
      {"plain", "/usr/bin/quillby", "", false},
      {"a path that needs quoting", "/home/u/My \"Apps\"/100% $HOME`x`\\quillby", "", false},
      {"hidden", "/usr/bin/quillby", "Hidden=true\n", true},
      {"off in GNOME's words", "/usr/bin/quillby", "X-GNOME-Autostart-enabled=false\n", true},
  };
  testing::forEachCase(cases, [&](const Case& c) {
    // The additional key lands in the main group. The group after it has an Exec of its own, which
    // must not be taken for the program.
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Quillby\n" +
                         DesktopEntry::launchLines(c.program) + c.more +
                         "[Desktop Action other]\nExec=/bin/false\n");
    const auto autostart = DoctorProbes::readAutostart(entry);
    EXPECT_TRUE(autostart.exists);
    EXPECT_EQ(autostart.program, c.program.string());
    EXPECT_EQ(autostart.hidden, c.hidden);
  });
}

TEST(DoctorProbesTest, RunningTraysAreThisUsersProcessesOfTheTrayApplication) {
  TempHome proc;
  // Imitates a process as a folder named by its pid with an exe link. The link's target need not
  // exist.
  const auto process = [&](const std::string& pid, const std::string& exe) {
    fs::create_directories(proc.outside() / pid);
    fs::create_symlink(exe, proc.outside() / pid / "exe");
  };
  process("4242", "/home/u/.local/bin/quillby-tray");
  // Linux adds " (deleted)" to the link once the running program's file has been removed or
  // replaced; the expected output has it stripped.
  process("17", "/usr/libexec/quillby/quillby-tray (deleted)");
  process("99", "/home/u/.local/bin/quillby");  // `quillby watch`, not the tray
  // Not a pid and without an exe link, as an entry the probe must pass over.
  fs::create_directories(proc.outside() / "self");
  EXPECT_THAT(
      DoctorProbes::runningTrays(proc.outside(), ::getuid()),
      ElementsAre("17 /usr/libexec/quillby/quillby-tray", "4242 /home/u/.local/bin/quillby-tray"));
  // The folders belong to whoever runs the test, so asking for the next user id finds none of
  // them.
  EXPECT_THAT(DoctorProbes::runningTrays(proc.outside(), ::getuid() + 1), IsEmpty());
}

}  // namespace
}  // namespace quillby
