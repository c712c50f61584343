/*
 * Checks that QtSettings keeps its keys in a file that several copies can share. The tests open
 * more than one object on the same path, one after another or side by side, and also read the file
 * itself. Clearing must take away the keys, the file and its folder, but nothing that belongs to
 * others, and leave the object fit for further writes.
 */
#include "backends/linux/desktop/qt_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backends/linux/temp_home.h"
#include "backends/linux/test_files.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

// Each test has a temporary home of its own, so no key carries over from one to the next. open()
// makes a new object every time, in place of another start of the program.
class QtSettingsTest : public ::testing::Test {
 protected:
  fs::path file() const { return home.config() / "quillby" / "quillby.conf"; }
  QtSettings open() const { return QtSettings(file()); }

  TempHome home;
};

TEST_F(QtSettingsTest, AKeyWrittenIsReadBackByTheNextCopyAndAnAbsentOneIsNone) {
  {
    // The scope ends this copy before the file is read, so whatever it writes at its end is there
    // too.
    auto settings = open();
    EXPECT_FALSE(flag(settings, "askedLaunchAtLogin"));
    setFlag(settings, "askedLaunchAtLogin", true);
    setFlag(settings, "skipMoveToApplicationsPrompt", false);
    settings.set("lowBatteryPercent", "30");
  }
  const auto content = TestFiles::read(file());
  ASSERT_TRUE(content.has_value()) << "written to " << file();
  EXPECT_NE(content->find("askedLaunchAtLogin=true"), std::string::npos) << *content;

  const auto later = open();
  EXPECT_TRUE(flag(later, "askedLaunchAtLogin"));
  EXPECT_FALSE(flag(later, "skipMoveToApplicationsPrompt"));
  EXPECT_EQ(later.get("lowBatteryPercent"), "30");
  // get() tells an absent key from a written one, whereas flag() gives false for both.
  EXPECT_EQ(later.get("neverWritten"), std::nullopt);
}

TEST_F(QtSettingsTest, AFileOfAnEarlierVersionReadsTheSame) {
  TestFiles::write(file(), "[General]\naskedLaunchAtLogin=true\n");
  EXPECT_TRUE(flag(open(), "askedLaunchAtLogin"));
  EXPECT_FALSE(flag(open(), "skipMoveToApplicationsPrompt"));
}

TEST_F(QtSettingsTest, AWriteOfAnotherCopyIsSeenWithoutStartingAgain) {
  const auto reader = open();
  // Reading before the write matters: a reader that held on to its first answer would fail below.
  ASSERT_FALSE(flag(reader, "skipMoveToApplicationsPrompt"));
  auto writer = open();
  setFlag(writer, "skipMoveToApplicationsPrompt", true);
  EXPECT_TRUE(flag(reader, "skipMoveToApplicationsPrompt"));
}

TEST_F(QtSettingsTest, ClearingRemovesEveryKeyAndTheFiles) {
  auto settings = open();
  setFlag(settings, "askedLaunchAtLogin", true);
  setFlag(settings, "skipMoveToApplicationsPrompt", true);

  settings.clear();

  EXPECT_FALSE(flag(settings, "askedLaunchAtLogin"));
  EXPECT_FALSE(flag(open(), "skipMoveToApplicationsPrompt"));
  // The folder goes with the file once it is empty, while the configuration folder above it stays.
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_FALSE(fs::exists(file().parent_path()));
  EXPECT_TRUE(fs::is_directory(home.config()));
}

TEST_F(QtSettingsTest, ClearingLeavesWhatElseIsInTheFolder) {
  // A foreign file in the same folder, which must keep the folder from being removed.
  TestFiles::write(file().parent_path() / "notes.txt", "mine");
  auto settings = open();
  setFlag(settings, "askedLaunchAtLogin", true);

  settings.clear();

  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(TestFiles::read(file().parent_path() / "notes.txt"), "mine");
}

TEST_F(QtSettingsTest, KeysWrittenAfterClearingAreKept) {
  auto settings = open();
  setFlag(settings, "askedLaunchAtLogin", true);
  settings.clear();

  // The clear took the folder as well, so this write has to make it anew. The old key must not
  // come back with it.
  setFlag(settings, "skipMoveToApplicationsPrompt", true);

  const auto later = open();
  EXPECT_TRUE(flag(later, "skipMoveToApplicationsPrompt"));
  EXPECT_FALSE(flag(later, "askedLaunchAtLogin"));
}

}  // namespace
}  // namespace quillby
