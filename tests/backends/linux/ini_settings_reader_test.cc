/*
 * Follows one read-only settings object while its file is absent, written and rewritten, and
 * checks that only the General group is read and that writing through the object changes nothing.
 */
#include "backends/linux/ini_settings_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "backends/linux/temp_home.h"

namespace quillby {
namespace {

// The file as Qt's INI format writes it for the tray application.
TEST(IniSettingsReaderTest, ReadsTheGeneralGroupAsQtWritesItAndSeesChangesAtOnce) {
  TempHome home;
  const auto file = home.outside() / "quillby.conf";
  std::filesystem::create_directories(file.parent_path());
  // Made before the file exists and kept to the end, so a value cached at construction or at the
  // first read would fail the later checks.
  IniSettingsReader settings(file);
  EXPECT_EQ(settings.get("lowBatteryPercent"), std::nullopt) << "no file yet";

  std::ofstream(file) << "[General]\n"
                         "askedLaunchAtLogin=true\n"
                         "lowBatteryPercent=30\n"
                         "note=\"a, \\\"quoted\\\" text\"\n"
                         "spaced = 40 \n"
                         "\n"
                         "[other]\n"
                         "notifyWhenLow=false\n";
  EXPECT_EQ(settings.get("lowBatteryPercent"), "30");
  EXPECT_EQ(settings.get("askedLaunchAtLogin"), "true");
  EXPECT_EQ(settings.get("note"), "a, \"quoted\" text");
  EXPECT_EQ(settings.get("spaced"), "40");
  EXPECT_EQ(settings.get("notifyWhenLow"), std::nullopt) << "another group's";
  // A mere prefix of a stored key: names must match whole.
  EXPECT_EQ(settings.get("lowBattery"), std::nullopt);

  std::ofstream(file) << "[General]\nlowBatteryPercent=10\n";
  EXPECT_EQ(settings.get("lowBatteryPercent"), "10");

  // The tray application is the file's one writer.
  settings.set("lowBatteryPercent", "40");
  // Neither the set above nor this call may touch the file, so the 10 written before them is still
  // read.
  settings.clear();
  EXPECT_EQ(settings.get("lowBatteryPercent"), "10");
}

}  // namespace
}  // namespace quillby
