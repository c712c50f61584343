/*
 * Switches the program's autostart entry on and off with real files in a home folder made for each
 * test. enable() and disable() return nothing on success and a text starting with the path in
 * question on failure, while state() goes by what is on disk at the moment of the call. The
 * failure tests block a path with a file or a folder of the wrong kind.
 */
#include "backends/linux/desktop/xdg_autostart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backends/linux/rules/desktop_entry.h"
#include "backends/linux/temp_home.h"
#include "backends/linux/test_files.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

class XdgAutostartTest : public ::testing::Test {
 protected:
  fs::path folder() const { return home.config() / "autostart"; }
  fs::path entry() const { return folder() / "quillby.desktop"; }
  std::vector<std::string> namesInFolder() const {
    std::vector<std::string> names;
    // Throws when the folder does not exist, so call it only after something has been written
    // there.
    for (const auto& item : fs::directory_iterator(folder())) {
      names.push_back(item.path().filename().string());
    }
    return names;
  }

  // Comes first because the initialisers below, entry() among them, build their paths from it.
  TempHome home;
  fs::path program = home.home() / ".local/bin/quillby";
  XdgAutostart autostart{entry(), program};
};

TEST_F(XdgAutostartTest, RegisterWritesAnEntryThatStartsTheProgramAndMakesTheFolder) {
  ASSERT_FALSE(fs::exists(folder()));
  EXPECT_EQ(autostart.state(), AutostartState::off);

  EXPECT_EQ(autostart.enable(), std::nullopt);

  const std::string path = program.string();
  // An unreadable entry becomes an empty text, so the checks fail with a message instead of
  // touching an empty optional.
  const auto text = TestFiles::read(entry()).value_or("");
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n")) << text;
  EXPECT_NE(text.find("\nName=Quillby\n"), std::string::npos) << text;
  // The path is quoted in Exec but plain in TryExec, which takes a path and not a command line.
  EXPECT_NE(text.find("\nExec=\"" + path + "\"\nTryExec=" + path + "\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\nComment=Shows the battery of the headset"), std::string::npos) << text;
  // A bare name would depend on the session's search path.
  EXPECT_EQ(text.find("Exec=quillby\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\nX-GNOME-Autostart-enabled=true\n")) << text;
  EXPECT_EQ(autostart.state(), AutostartState::on);
}

TEST_F(XdgAutostartTest, UnregisterRemovesTheEntryAndSucceedsWhenThereIsNone) {
  ASSERT_EQ(autostart.enable(), std::nullopt);

  EXPECT_EQ(autostart.disable(), std::nullopt);
  EXPECT_FALSE(fs::exists(entry()));
  EXPECT_EQ(autostart.state(), AutostartState::off);
  // With the entry already gone, disabling again still counts as success.
  EXPECT_EQ(autostart.disable(), std::nullopt);
}

TEST_F(XdgAutostartTest, RegisterReplacesAnEntryWholeAndLeavesNoTemporaryFileBehind) {
  // The old entry exists but is hidden, hence off.
  TestFiles::write(entry(), "[Desktop Entry]\nExec=/old/quillby --stale\nHidden=true\n");
  ASSERT_EQ(autostart.state(), AutostartState::off);

  EXPECT_EQ(autostart.enable(), std::nullopt);

  EXPECT_EQ(TestFiles::read(entry()), DesktopEntry::autostartEntry(program));
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"quillby.desktop"});
  EXPECT_EQ(autostart.state(), AutostartState::on);
}

// Permissions do not stop root, so the folder is made impossible instead: a file takes its name.
TEST_F(XdgAutostartTest, RegisterFailsWithTheSystemsWordsWhenTheFolderCannotBeMade) {
  TestFiles::write(folder(), "not a folder");

  const auto failure = autostart.enable();

  ASSERT_TRUE(failure.has_value());
  // rfind from position 0 is a test for a prefix.
  EXPECT_EQ(failure->rfind(folder().string() + ": ", 0), 0u) << *failure;
  EXPECT_GT(failure->size(), folder().string().size() + 2) << "no description after the path";
  EXPECT_EQ(TestFiles::read(folder()), "not a folder");
  EXPECT_EQ(autostart.state(), AutostartState::off);
}

TEST_F(XdgAutostartTest, RegisterFailsWhenTheEntryCannotBeReplaced) {
  // A folder that is not empty cannot be replaced by a file.
  fs::create_directories(entry() / "inside");

  const auto failure = autostart.enable();

  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->rfind(entry().string() + ": ", 0), 0u) << *failure;
  EXPECT_TRUE(fs::is_directory(entry() / "inside"));
}

TEST_F(XdgAutostartTest, StatusReadsWhetherTheEntryIsSwitchedOff) {
  struct Case {
    std::string content;
    AutostartState status;
  };
  // A hiding key counts only in the main group and outside comments. The empty file is on: being
  // there is enough.
  const std::vector<Case> cases = {
      {"[Desktop Entry]\nExec=quillby\n", AutostartState::on},
      {"", AutostartState::on},
      {"[Desktop Entry]\nHidden=true\n", AutostartState::off},
      {"[Desktop Entry]\nHidden = true\n", AutostartState::off},
      {"[Desktop Entry]\r\nHidden=true\r\n", AutostartState::off},
      {"[Desktop Entry]\nHidden=false\n", AutostartState::on},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", AutostartState::off},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", AutostartState::on},
      {"# Hidden=true\n[Desktop Entry]\nName=Quillby\n", AutostartState::on},
      {"[Desktop Entry]\nName=Quillby\n[Desktop Action x]\nHidden=true\n", AutostartState::on},
  };
  for (const auto& c : cases) {
    TestFiles::write(entry(), c.content);
    EXPECT_EQ(autostart.state(), c.status) << c.content;
  }
}

TEST_F(XdgAutostartTest, AFolderWhereTheEntryShouldBeIsNoEntry) {
  // Existence alone would say on here.
  fs::create_directories(entry());
  EXPECT_EQ(autostart.state(), AutostartState::off);
}

}  // namespace
}  // namespace quillby
