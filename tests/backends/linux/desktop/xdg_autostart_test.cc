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
    for (const auto& item : fs::directory_iterator(folder())) {
      names.push_back(item.path().filename().string());
    }
    return names;
  }

  TempHome home;
  fs::path program = home.home() / ".local/bin/quillby";
  XdgAutostart autostart{entry(), program};
};

TEST_F(XdgAutostartTest, RegisterWritesAnEntryThatStartsTheProgramAndMakesTheFolder) {
  ASSERT_FALSE(fs::exists(folder()));
  EXPECT_EQ(autostart.status(), LoginItemStatus::notRegistered);

  EXPECT_EQ(autostart.registerItem(), std::nullopt);

  const std::string path = program.string();
  const auto text = TestFiles::read(entry()).value_or("");
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n")) << text;
  EXPECT_NE(text.find("\nName=Quillby\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nExec=\"" + path + "\"\nTryExec=" + path + "\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\nComment=Shows the battery of the headset"), std::string::npos) << text;
  EXPECT_EQ(text.find("Exec=quillby\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\nX-GNOME-Autostart-enabled=true\n")) << text;
  EXPECT_EQ(autostart.status(), LoginItemStatus::enabled);
}

TEST_F(XdgAutostartTest, UnregisterRemovesTheEntryAndSucceedsWhenThereIsNone) {
  ASSERT_EQ(autostart.registerItem(), std::nullopt);

  EXPECT_EQ(autostart.unregisterItem(), std::nullopt);
  EXPECT_FALSE(fs::exists(entry()));
  EXPECT_EQ(autostart.status(), LoginItemStatus::notRegistered);
  EXPECT_EQ(autostart.unregisterItem(), std::nullopt);
}

TEST_F(XdgAutostartTest, RegisterReplacesAnEntryWholeAndLeavesNoTemporaryFileBehind) {
  TestFiles::write(entry(), "[Desktop Entry]\nExec=/old/quillby --stale\nHidden=true\n");
  ASSERT_EQ(autostart.status(), LoginItemStatus::notRegistered);

  EXPECT_EQ(autostart.registerItem(), std::nullopt);

  EXPECT_EQ(TestFiles::read(entry()), DesktopEntry::autostartEntry(program));
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"quillby.desktop"});
  EXPECT_EQ(autostart.status(), LoginItemStatus::enabled);
}

// Permissions do not stop root, so the folder is made impossible instead: a file takes its name.
TEST_F(XdgAutostartTest, RegisterFailsWithTheSystemsWordsWhenTheFolderCannotBeMade) {
  TestFiles::write(folder(), "not a folder");

  const auto failure = autostart.registerItem();

  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->rfind(folder().string() + ": ", 0), 0u) << *failure;
  EXPECT_GT(failure->size(), folder().string().size() + 2) << "no description after the path";
  EXPECT_EQ(TestFiles::read(folder()), "not a folder");
  EXPECT_EQ(autostart.status(), LoginItemStatus::notRegistered);
}

TEST_F(XdgAutostartTest, RegisterFailsWhenTheEntryCannotBeReplaced) {
  fs::create_directories(entry() / "inside");

  const auto failure = autostart.registerItem();

  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->rfind(entry().string() + ": ", 0), 0u) << *failure;
  EXPECT_TRUE(fs::is_directory(entry() / "inside"));
}

TEST_F(XdgAutostartTest, StatusReadsWhetherTheEntryIsSwitchedOff) {
  struct Case {
    std::string content;
    LoginItemStatus status;
  };
  const std::vector<Case> cases = {
      {"[Desktop Entry]\nExec=quillby\n", LoginItemStatus::enabled},
      {"", LoginItemStatus::enabled},
      {"[Desktop Entry]\nHidden=true\n", LoginItemStatus::notRegistered},
      {"[Desktop Entry]\nHidden = true\n", LoginItemStatus::notRegistered},
      {"[Desktop Entry]\r\nHidden=true\r\n", LoginItemStatus::notRegistered},
      {"[Desktop Entry]\nHidden=false\n", LoginItemStatus::enabled},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", LoginItemStatus::notRegistered},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", LoginItemStatus::enabled},
      {"# Hidden=true\n[Desktop Entry]\nName=Quillby\n", LoginItemStatus::enabled},
      {"[Desktop Entry]\nName=Quillby\n[Desktop Action x]\nHidden=true\n",
       LoginItemStatus::enabled},
  };
  for (const auto& c : cases) {
    TestFiles::write(entry(), c.content);
    EXPECT_EQ(autostart.status(), c.status) << c.content;
  }
}

TEST_F(XdgAutostartTest, AFolderWhereTheEntryShouldBeIsNoEntry) {
  fs::create_directories(entry());
  EXPECT_EQ(autostart.status(), LoginItemStatus::notRegistered);
}

}  // namespace
}  // namespace quillby
