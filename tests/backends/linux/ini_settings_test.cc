/*
 * Checks the settings store through both its own answers and the exact text of its file, in a
 * temporary home. Copies opened on the same path share nothing but that file, so they stand in for
 * separate programs or later runs. Reads must therefore go to the file afresh, and writes must
 * change just the one key while leaving other text alone. Clearing removes the file, and its
 * folder when nothing else is in it.
 */
#include "backends/linux/ini_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backends/linux/temp_home.h"
#include "backends/linux/test_files.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

class IniSettingsTest : public ::testing::Test {
 protected:
  // The fixture does not create the quillby folder, so the first write has to.
  fs::path file() const { return home.config() / "quillby" / "quillby.conf"; }
  IniSettings open() const { return IniSettings(file()); }

  TempHome home;
};

TEST_F(IniSettingsTest, AKeyWrittenIsReadBackByTheNextCopyAndAnAbsentOneIsNone) {
  {
    auto settings = open();
    EXPECT_FALSE(flag(settings, "askedLaunchAtLogin"));
    setFlag(settings, "askedLaunchAtLogin", true);
    setFlag(settings, "skipMoveToApplicationsPrompt", false);
    settings.set("lowBatteryPercent", "30");
    // A second write to the same key replaces its line: the file below has one entry for it, with
    // 40.
    settings.set("lowBatteryPercent", "40");
  }
  EXPECT_EQ(TestFiles::read(file()),
            "[General]\n"
            "askedLaunchAtLogin=true\n"
            "skipMoveToApplicationsPrompt=false\n"
            "lowBatteryPercent=40\n");

  const auto later = open();
  EXPECT_TRUE(flag(later, "askedLaunchAtLogin"));
  // A stored false and an absent key look the same through flag(); the file text above is what
  // shows that false was really written.
  EXPECT_FALSE(flag(later, "skipMoveToApplicationsPrompt"));
  EXPECT_EQ(later.get("lowBatteryPercent"), "40");
  EXPECT_EQ(later.get("neverWritten"), std::nullopt);
  // Counts what is in the folder, so that a temporary file left over from a write would be
  // noticed.
  const auto entries = std::distance(fs::directory_iterator(file().parent_path()), {});
  EXPECT_EQ(entries, 1) << "nothing left beside the file";
}

// As Qt's INI format wrote it for earlier versions, and as a person may edit it.
TEST_F(IniSettingsTest, ReadsTheGeneralGroupAsQtWritesItAndSeesChangesAtOnce) {
  // The same object reads through both rewrites below, so it may not hold on to what it read
  // before.
  const auto settings = open();
  EXPECT_EQ(settings.get("lowBatteryPercent"), std::nullopt) << "no file yet";

  TestFiles::write(file(),
                   "[General]\n"
                   "askedLaunchAtLogin=true\n"
                   "lowBatteryPercent=30\n"
                   "note=\"a, \\\"quoted\\\" text\"\n"
                   "spaced = 40 \n"
                   "\n"
                   "[other]\n"
                   "notifyWhenLow=false\n");
  EXPECT_EQ(settings.get("lowBatteryPercent"), "30");
  EXPECT_EQ(settings.get("askedLaunchAtLogin"), "true");
  EXPECT_EQ(settings.get("note"), "a, \"quoted\" text");
  EXPECT_EQ(settings.get("spaced"), "40");
  EXPECT_EQ(settings.get("notifyWhenLow"), std::nullopt) << "another group's";
  // Only the start of a stored key, which must not match.
  EXPECT_EQ(settings.get("lowBattery"), std::nullopt);

  TestFiles::write(file(), "[General]\nlowBatteryPercent=10\n");
  EXPECT_EQ(settings.get("lowBatteryPercent"), "10");
}

TEST_F(IniSettingsTest, AWriteKeepsEveryOtherLineAndGroup) {
  struct Case {
    std::string before;
    std::string after;
  };
  // All cases set b to 3. In turn: an existing b is replaced in its group while the b of the other
  // group stays 9; a new key goes after the group's last entry, before the blank line; a missing
  // General group is put in front; keys before the first header count as General, so no header is
  // added; and an empty file gets both header and key.
  const Case cases[] = {
      {"[General]\na=1\nb=2\n\n[other]\nb=9\n", "[General]\na=1\nb=3\n\n[other]\nb=9\n"},
      {"[General]\na=1\n\n[other]\nc=9\n", "[General]\na=1\nb=3\n\n[other]\nc=9\n"},
      {"[other]\nb=9\n", "[General]\nb=3\n\n[other]\nb=9\n"},
      {"a=1\n[other]\nb=9\n", "a=1\nb=3\n[other]\nb=9\n"},
      {"", "[General]\nb=3\n"},
  };
  for (const auto& c : cases) {
    TestFiles::write(file(), c.before);
    open().set("b", "3");
    EXPECT_EQ(TestFiles::read(file()), c.after) << c.before;
  }
}

TEST_F(IniSettingsTest, AKeyThatCouldBreakItsLineIsRefused) {
  auto settings = open();
  settings.set("lowBatteryPercent", "20");
  // Written out, these would be a line without a name, a split at the wrong equals sign, two
  // lines, a group header, and a name with a space in it. Refusing them leaves the file as it was.
  for (const std::string key : {"", "a=b", "a\nb", "[General]", "a b"}) settings.set(key, "x");
  EXPECT_EQ(TestFiles::read(file()), "[General]\nlowBatteryPercent=20\n");
}

TEST_F(IniSettingsTest, AWriteOfAnotherCopyIsSeenWithoutStartingAgain) {
  const auto reader = open();
  // Makes the reader look once before the write, so that a remembered answer would show up below.
  ASSERT_FALSE(flag(reader, "skipMoveToApplicationsPrompt"));
  auto writer = open();
  setFlag(writer, "skipMoveToApplicationsPrompt", true);
  EXPECT_TRUE(flag(reader, "skipMoveToApplicationsPrompt"));
}

TEST_F(IniSettingsTest, ClearingRemovesEveryKeyAndTheFiles) {
  auto settings = open();
  setFlag(settings, "askedLaunchAtLogin", true);
  setFlag(settings, "skipMoveToApplicationsPrompt", true);

  settings.clear();

  EXPECT_FALSE(flag(settings, "askedLaunchAtLogin"));
  EXPECT_FALSE(flag(open(), "skipMoveToApplicationsPrompt"));
  EXPECT_FALSE(fs::exists(file()));
  // The folder held nothing but the settings file, so it goes too, while the config folder above
  // it stays.
  EXPECT_FALSE(fs::exists(file().parent_path()));
  EXPECT_TRUE(fs::is_directory(home.config()));
}

TEST_F(IniSettingsTest, ClearingLeavesWhatElseIsInTheFolder) {
  // Something foreign in the folder, which must keep the folder from being removed.
  TestFiles::write(file().parent_path() / "notes.txt", "mine");
  auto settings = open();
  setFlag(settings, "askedLaunchAtLogin", true);

  settings.clear();

  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(TestFiles::read(file().parent_path() / "notes.txt"), "mine");
}

TEST_F(IniSettingsTest, KeysWrittenAfterClearingAreKept) {
  auto settings = open();
  setFlag(settings, "askedLaunchAtLogin", true);
  settings.clear();

  // Clearing took the folder away as well, so this write has to make it again, and must not bring
  // back the key cleared before.
  setFlag(settings, "skipMoveToApplicationsPrompt", true);

  const auto later = open();
  EXPECT_TRUE(flag(later, "skipMoveToApplicationsPrompt"));
  EXPECT_FALSE(flag(later, "askedLaunchAtLogin"));
}

}  // namespace
}  // namespace quillby
