/*
 * Builds the device platform from a one-word command line and checks that its loop runs posted
 * work and is also the ports' main queue.
 */
#include <gtest/gtest.h>

#include <string>

#include "backends/linux/udev_rule.h"
#include "ports/host_platform.h"

namespace quillby {
namespace {

TEST(LinuxDevicePlatformTest, MakesALoopThatRunsAndPortsOnIt) {
  int argc = 1;
  char name[] = "linux_device_platform_test";
  char* argv[] = {name, nullptr};
  {
    const DevicePlatform platform = makeHostDevicePlatform(argc, argv, nullptr);
    ASSERT_NE(platform.loop, nullptr);
    ASSERT_NE(platform.ports.hid, nullptr);
    ASSERT_NE(platform.ports.log, nullptr);
    EXPECT_EQ(platform.ports.mainQueue, platform.loop);
    // Posted before run() starts, so the quit must wait in the queue; run() then returns its 3.
    platform.loop->post([&] { platform.loop->quit(3); });
    EXPECT_EQ(platform.loop->run(), 3);
  }
}

TEST(LinuxDevicePlatformTest, AccessSetupIsTheUdevRule) {
  EXPECT_EQ(hostDeviceAccessSetup(), std::string(udevRule()));
}

}  // namespace
}  // namespace quillby
