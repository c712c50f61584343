/*
 * Builds the ports over a poll loop and a recording log in a temporary home, then checks which are
 * filled, which stay null, and where settings and history land on disk.
 */
#include "backends/linux/linux_device_ports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "backends/linux/poll_event_loop.h"
#include "backends/linux/recording_log.h"
#include "backends/linux/temp_home.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

// What the commands and the tray application share: every device port, on the user's own folders.
TEST(LinuxDevicePortsTest, FillsEveryDevicePortOnTheLoopAndTheUsersFolders) {
  TempHome home;
  // Set before the ports are made, so the history path checked below does not hang on the caller's
  // environment.
  home.set("XDG_STATE_HOME", home.home() / ".local/state");
  const auto loop = std::make_shared<PollEventLoop>();
  const auto log = std::make_shared<RecordingLog>();
  const auto ports = linuxDevicePorts(loop, loop, log, nullptr);

  ASSERT_TRUE(ports.hid && ports.history && ports.settings && ports.formatTime);
  EXPECT_EQ(ports.mainQueue, loop);
  EXPECT_EQ(ports.log, log);
  EXPECT_EQ(ports.sendQueue, nullptr) << "each dongle sends on a queue of its own";
  EXPECT_EQ(ports.catalog, nullptr);
  EXPECT_FALSE(ports.formatTime(std::chrono::system_clock::now()).empty());

  // The loop never runs in this test, so the file must exist by the time setFlag returns.
  setFlag(*ports.settings, "askedLaunchAtLogin", true);
  EXPECT_TRUE(fs::exists(home.config() / "quillby/quillby.conf"));
  EXPECT_FALSE(ports.history->open(HistoryAccess::write).problem);
  EXPECT_TRUE(fs::exists(home.home() / ".local/state/quillby/history.sqlite3"));
}

}  // namespace
}  // namespace quillby
