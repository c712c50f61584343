/*
 * Checks that QtUserDefaults stores flags in a file shared between copies, and that removing a
 * domain affects that store only when the name is its own. Objects opened on the same path play
 * separate copies of the program, and the file is also read directly. A removal takes the keys,
 * the file and the emptied folder, spares foreign files, and leaves the object usable for new
 * keys.
 */
#include "backends/linux/desktop/qt_user_defaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "backends/linux/temp_home.h"
#include "backends/linux/test_files.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

// The temporary home is new for each test. The domain given in open() is the one the tests must
// name for a removal to take effect.
class QtUserDefaultsTest : public ::testing::Test {
 protected:
  fs::path file() const { return home.config() / "quillby" / "quillby.conf"; }
  QtUserDefaults open() const { return QtUserDefaults(file(), "local.quillby"); }

  TempHome home;
};

TEST_F(QtUserDefaultsTest, AKeyWrittenIsReadBackByTheNextCopyAndAnAbsentOneIsFalse) {
  {
    // This copy ends with the scope, before the file is read and the next copy is opened.
    auto defaults = open();
    EXPECT_FALSE(defaults.boolForKey("askedLaunchAtLogin"));
    defaults.setBool("askedLaunchAtLogin", true);
    defaults.setBool("skipMoveToApplicationsPrompt", false);
  }
  const auto content = TestFiles::read(file());
  ASSERT_TRUE(content.has_value()) << "written to " << file();
  // Looks at the raw text as well, which pins down the key's spelling and the word stored for
  // true.
  EXPECT_NE(content->find("askedLaunchAtLogin=true"), std::string::npos) << *content;

  const auto later = open();
  EXPECT_TRUE(later.boolForKey("askedLaunchAtLogin"));
  EXPECT_FALSE(later.boolForKey("skipMoveToApplicationsPrompt"));
  // An absent key and one written as false give the same answer here.
  EXPECT_FALSE(later.boolForKey("neverWritten"));
}

TEST_F(QtUserDefaultsTest, AWriteOfAnotherCopyIsSeenWithoutStartingAgain) {
  const auto reader = open();
  ASSERT_FALSE(reader.boolForKey("skipMoveToApplicationsPrompt"));
  // The writer is gone at the end of this statement, while the reader stays open and must still
  // notice the new value.
  open().setBool("skipMoveToApplicationsPrompt", true);
  EXPECT_TRUE(reader.boolForKey("skipMoveToApplicationsPrompt"));
}

TEST_F(QtUserDefaultsTest, RemovingOurDomainRemovesEveryKeyAndTheFiles) {
  auto defaults = open();
  defaults.setBool("askedLaunchAtLogin", true);
  defaults.setBool("skipMoveToApplicationsPrompt", true);

  defaults.removePersistentDomain("local.quillby");

  EXPECT_FALSE(defaults.boolForKey("askedLaunchAtLogin"));
  EXPECT_FALSE(open().boolForKey("skipMoveToApplicationsPrompt"));
  EXPECT_FALSE(fs::exists(file()));
  // The emptied folder is removed too, but the search for things to remove stops below the
  // configuration folder.
  EXPECT_FALSE(fs::exists(file().parent_path()));
  EXPECT_TRUE(fs::is_directory(home.config()));
}

TEST_F(QtUserDefaultsTest, RemovingOurDomainLeavesWhatElseIsInTheFolder) {
  // Keeps the folder from being empty, so the removal must take the settings file alone.
  TestFiles::write(file().parent_path() / "notes.txt", "mine");
  auto defaults = open();
  defaults.setBool("askedLaunchAtLogin", true);

  defaults.removePersistentDomain("local.quillby");

  EXPECT_FALSE(fs::exists(file()));
  EXPECT_EQ(TestFiles::read(file().parent_path() / "notes.txt"), "mine");
}

TEST_F(QtUserDefaultsTest, AnotherDomainIsNotOursToRemove) {
  auto defaults = open();
  defaults.setBool("askedLaunchAtLogin", true);

  defaults.removePersistentDomain("com.example.other");

  // Read through a new copy, so the key is shown to be in the store and not just in the first
  // object's memory.
  EXPECT_TRUE(open().boolForKey("askedLaunchAtLogin"));
}

TEST_F(QtUserDefaultsTest, KeysWrittenAfterARemovalAreKept) {
  auto defaults = open();
  defaults.setBool("askedLaunchAtLogin", true);
  defaults.removePersistentDomain("local.quillby");

  // Writes through the same object whose file and folder were just removed, so both have to be
  // created again.
  defaults.setBool("skipMoveToApplicationsPrompt", true);

  const auto later = open();
  EXPECT_TRUE(later.boolForKey("skipMoveToApplicationsPrompt"));
  EXPECT_FALSE(later.boolForKey("askedLaunchAtLogin"));
}

}  // namespace
}  // namespace quillby
