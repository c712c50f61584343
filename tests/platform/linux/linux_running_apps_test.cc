#include "platform/linux/linux_running_apps.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace quillby {
namespace {

TEST(LinuxRunningAppsTest, FindsNoApplicationByIdentifierAndNamesThisProcess) {
  LinuxRunningApps apps;
  EXPECT_TRUE(apps.withBundleIdentifier("local.quillby").empty());
  EXPECT_TRUE(apps.withBundleIdentifier("com.shokz.connect").empty());
  EXPECT_EQ(apps.current(), ::getpid());
}

// A signal to this process would end the test run here.
TEST(LinuxRunningAppsTest, TerminatesNoProcessItDidNotName) {
  LinuxRunningApps apps;
  apps.terminate(::getpid());
  SUCCEED();
}

}  // namespace
}  // namespace quillby
