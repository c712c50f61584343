#include "backends/windows/desktop/registry_autostart.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace quillby {
namespace {

// Keys of each test's own under HKEY_CURRENT_USER, in place of Run and StartupApproved\Run: the
// tests run side by side.
class RegistryAutostartTest : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str()); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str()); }

  static std::wstring testKey() {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return L"Software\\QuillbyAutostartTest-" + std::wstring(name.begin(), name.end());
  }

  std::wstring runValue() const {
    wchar_t value[512] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, run.c_str(), L"Quillby", RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS) {
      return L"(none)";
    }
    return value;
  }
  // What Explorer writes when the user flips the switch in Startup apps.
  void userSwitch(BYTE first) const {
    const BYTE value[12] = {first, 0, 0, 0, 0x10, 0x2C, 0x9E, 0x5B, 0x7A, 0xD8, 0xDA, 0x01};
    RegSetKeyValueW(HKEY_CURRENT_USER, approved.c_str(), L"Quillby", REG_BINARY, value,
                    sizeof value);
  }
  bool switchThere() const {
    DWORD size = 0;
    return RegGetValueW(HKEY_CURRENT_USER, approved.c_str(), L"Quillby", RRF_RT_REG_BINARY, nullptr,
                        nullptr, &size) == ERROR_SUCCESS;
  }

  const std::wstring root = testKey();
  const std::wstring run = root + L"\\Run";
  const std::wstring approved = root + L"\\Approved";
  RegistryAutostart autostart{R"(C:\Users\Ann Lee\AppData\Local\Programs\Quillby\quillby-tray.exe)",
                              run, approved};
};

TEST_F(RegistryAutostartTest, TheRunValueStartsTheCopyAndGoesWhenTurnedOff) {
  EXPECT_EQ(autostart.state(), AutostartState::off);
  EXPECT_EQ(autostart.disable(), std::nullopt) << "nothing to remove is no failure";
  ASSERT_EQ(autostart.enable(), std::nullopt);
  EXPECT_EQ(runValue(), LR"("C:\Users\Ann Lee\AppData\Local\Programs\Quillby\quillby-tray.exe")");
  EXPECT_EQ(autostart.state(), AutostartState::on);
  ASSERT_EQ(autostart.disable(), std::nullopt);
  EXPECT_EQ(runValue(), L"(none)");
  EXPECT_EQ(autostart.state(), AutostartState::off);
}

// Turned off by the user in Startup apps, it waits for the user: Quillby's own switch adds the Run
// value but never turns the user's switch back on, and leaves it as it was when turned off.
TEST_F(RegistryAutostartTest, TheUsersSwitchInStartupAppsIsTheirsAlone) {
  ASSERT_EQ(autostart.enable(), std::nullopt);
  userSwitch(0x03);
  EXPECT_EQ(autostart.state(), AutostartState::waitingForApproval);
  ASSERT_EQ(autostart.disable(), std::nullopt);
  EXPECT_EQ(autostart.state(), AutostartState::off);
  EXPECT_TRUE(switchThere());
  ASSERT_EQ(autostart.enable(), std::nullopt);
  EXPECT_EQ(autostart.state(), AutostartState::waitingForApproval);
  userSwitch(0x02);
  EXPECT_EQ(autostart.state(), AutostartState::on);
}

TEST_F(RegistryAutostartTest, AProgramWindowsCannotStartIsRefusedWithWords) {
  RegistryAutostart odd(R"(C:\a"b\quillby-tray.exe)", run, approved);
  const auto error = odd.enable();
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("quillby-tray.exe"), std::string::npos);
  EXPECT_EQ(odd.state(), AutostartState::off);
}

}  // namespace
}  // namespace quillby
