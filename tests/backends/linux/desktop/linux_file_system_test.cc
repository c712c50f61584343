/*
 * Runs LinuxFileSystem on real files in a temporary home and checks both what each call answers
 * and what is on disk afterwards. The calls that trash, copy or write answer an optional
 * description of the failure, so std::nullopt means success. Files are set up and read back with
 * TestFiles, apart from the object under test. The folder home.outside() stands for somebody
 * else's property: copies may be taken from it, but nothing in it may be trashed or overwritten.
 */
#include "backends/linux/desktop/linux_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "backends/linux/temp_home.h"
#include "backends/linux/test_files.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

class LinuxFileSystemTest : public ::testing::Test {
 protected:
  // The desktop trash keeps the items themselves in Trash/files and a .trashinfo record for each
  // in Trash/info.
  fs::path trashed(const std::string& name) const { return home.data() / "Trash/files" / name; }

  // Must stay declared before files, which is built from its paths.
  TempHome home;
  // The tests that search a message for English words rely on this default Language.
  LinuxFileSystem files{home.home(), home.data(), Language{}};
};

// The fixture's home has no ~/.local/share yet, as a new account may not.
TEST_F(LinuxFileSystemTest, TrashMovesAFileIntoTheUsersTrashWithItsRecord) {
  const fs::path bin = home.home() / ".local/bin/quillby";
  TestFiles::write(bin, "program");

  EXPECT_EQ(files.moveToTrash(bin), std::nullopt);

  EXPECT_FALSE(fs::exists(bin));
  EXPECT_EQ(TestFiles::read(trashed("quillby")), "program");
  const auto record = TestFiles::read(home.data() / "Trash/info/quillby.trashinfo");
  ASSERT_TRUE(record.has_value());
  EXPECT_NE(record->find("Path="), std::string::npos) << *record;
}

TEST_F(LinuxFileSystemTest, TrashTakesAWholeFolder) {
  TestFiles::write(home.home() / "old/a/b.txt", "b");

  EXPECT_EQ(files.moveToTrash(home.home() / "old"), std::nullopt);

  EXPECT_FALSE(fs::exists(home.home() / "old"));
  // Reading the nested file shows that the tree arrived with its shape, not just its top folder.
  EXPECT_EQ(TestFiles::read(trashed("old") / "a/b.txt"), "b");
}

TEST_F(LinuxFileSystemTest, TrashOfSomethingMissingFailsWithADescription) {
  const auto failure = files.moveToTrash(home.home() / "missing");
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->empty());
}

TEST_F(LinuxFileSystemTest, NothingOutsideTheHomeIsTrashedNorOverwritten) {
  TestFiles::write(home.outside() / "quillby", "theirs");
  // Makes home/link/quillby another name for the outside file.
  fs::create_directory_symlink(home.outside(), home.home() / "link");
  TestFiles::write(home.home() / "mine", "mine");

  // Three spellings of one file: the plain path, one through the linked folder and one through
  // "..". The last two begin with the home's own path, so comparing only the start of the text
  // would take them for files inside it.
  for (const fs::path& path : {home.outside() / "quillby", home.home() / "link/quillby",
                               home.home() / "../outside/quillby"}) {
    const auto trash = files.moveToTrash(path);
    ASSERT_TRUE(trash.has_value()) << path;
    EXPECT_NE(trash->find("outside your home"), std::string::npos) << *trash;
    // The parent of each spelling leads to the same outside folder, so the one check for
    // outside/copy after the loop covers all three rounds.
    const auto copy = files.copy(home.home() / "mine", path.parent_path() / "copy");
    ASSERT_TRUE(copy.has_value()) << path;
    const auto write = files.writeFile(path, "ours");
    ASSERT_TRUE(write.has_value()) << path;
    EXPECT_NE(write->find("outside your home"), std::string::npos) << *write;
  }
  EXPECT_EQ(TestFiles::read(home.outside() / "quillby"), "theirs");
  EXPECT_FALSE(fs::exists(home.outside() / "copy"));
  EXPECT_FALSE(fs::exists(home.data() / "Trash/files/quillby"));
}

TEST_F(LinuxFileSystemTest, ACopyOfThePackageManagerIsLeftToItWithTheCommandToRemoveIt) {
  // The refusal has to be of use to the user: it carries the very command that removes the
  // package's copy.
  const auto failure = files.moveToTrash("/usr/bin/quillby");
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("sudo apt remove quillby"), std::string::npos) << *failure;
}

TEST_F(LinuxFileSystemTest, ALinkInTheHomeIsTrashedItselfNotWhatItPointsTo) {
  TestFiles::write(home.outside() / "quillby", "theirs");
  fs::create_directories(home.home() / ".local/bin");
  fs::create_symlink(home.outside() / "quillby", home.home() / ".local/bin/quillby");

  EXPECT_EQ(files.moveToTrash(home.home() / ".local/bin/quillby"), std::nullopt);

  // symlink_status looks at the link itself. Plain fs::exists(path) would follow it and answer for
  // the target instead.
  EXPECT_FALSE(fs::exists(fs::symlink_status(home.home() / ".local/bin/quillby")));
  EXPECT_EQ(TestFiles::read(home.outside() / "quillby"), "theirs");
}

TEST_F(LinuxFileSystemTest, CopyMakesTheFoldersAndKeepsContentAndExecutableBit) {
  const fs::path source = home.outside() / "build/quillby";
  TestFiles::write(source, "program bytes");
  // Sets the executable bit on the source, so that the check on the destination has something to
  // find.
  fs::permissions(source, fs::perms::owner_all);
  const fs::path destination = home.home() / ".local/bin/quillby";

  EXPECT_EQ(files.copy(source, destination), std::nullopt);

  EXPECT_EQ(TestFiles::read(destination), "program bytes");
  EXPECT_NE(fs::status(destination).permissions() & fs::perms::owner_exec, fs::perms::none);
  // The source is read again because a move would pass the checks on the destination just as well.
  EXPECT_EQ(TestFiles::read(source), "program bytes");
}

TEST_F(LinuxFileSystemTest, CopyTakesAWholeFolder) {
  TestFiles::write(home.outside() / "app/bin/quillby", "p");
  TestFiles::write(home.outside() / "app/share/x", "x");

  EXPECT_EQ(files.copy(home.outside() / "app", home.home() / "apps/app"), std::nullopt);

  EXPECT_EQ(TestFiles::read(home.home() / "apps/app/bin/quillby"), "p");
  EXPECT_EQ(TestFiles::read(home.home() / "apps/app/share/x"), "x");
}

TEST_F(LinuxFileSystemTest, CopyNeverReplacesWhatIsThere) {
  TestFiles::write(home.outside() / "quillby", "new");
  const fs::path destination = home.home() / "quillby";
  TestFiles::write(destination, "old");
  // A dangling link counts as something that is there. A check that follows links would call the
  // name free, and writing through it would create the file "nowhere".
  fs::create_symlink(home.home() / "nowhere", home.home() / "dangling");

  EXPECT_TRUE(files.copy(home.outside() / "quillby", destination).has_value());
  EXPECT_TRUE(files.copy(home.outside() / "quillby", home.home() / "dangling").has_value());

  EXPECT_EQ(TestFiles::read(destination), "old");
  EXPECT_FALSE(fs::exists(home.home() / "nowhere"));
}

TEST_F(LinuxFileSystemTest, AFailedCopyLeavesNothingAtTheDestination) {
  const auto failure = files.copy(home.outside() / "missing", home.home() / ".local/bin/quillby");
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->empty());
  // Asked without following links, so that even a dangling link left at the destination would be
  // noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(home.home() / ".local/bin/quillby")));
}

TEST_F(LinuxFileSystemTest, WriteMakesTheFoldersAndReplacesAFileInOneStep) {
  const fs::path entry = home.data() / "applications/quillby.desktop";

  EXPECT_EQ(files.writeFile(entry, "first"), std::nullopt);
  EXPECT_EQ(TestFiles::read(entry), "first");

  // A reader of the old file keeps the old file whole: the new one takes its name at once.
  const auto before = fs::status(entry);
  // Opened before the second write, so the descriptor stays with the first file even after another
  // file takes over its name.
  const int reader = ::open(entry.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(files.writeFile(entry, "second, longer"), std::nullopt);
  char old[16] = {};
  // Five bytes are "first". Had the file been rewritten in place, this read would return the 14
  // bytes of "second, longer", which also fit the buffer.
  EXPECT_EQ(::read(reader, old, sizeof old), 5);
  EXPECT_EQ(std::string(old), "first");
  ::close(reader);
  EXPECT_EQ(TestFiles::read(entry), "second, longer");
  // A replacement is a new file with permissions of its own, so they are compared with those of
  // the file it replaced.
  EXPECT_EQ(fs::status(entry).permissions(), before.permissions());
  // Counts the folder's entries: only quillby.desktop itself may remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1)
      << "no temporary file is left behind";
}

TEST_F(LinuxFileSystemTest, AFailedWriteNamesTheFile) {
  // A plain file named "icons" stands where the path needs a folder, so the folders below it
  // cannot be made.
  TestFiles::write(home.data() / "icons", "a file where a folder should be");
  const fs::path icon = home.data() / "icons/hicolor/scalable/apps/quillby.svg";

  const auto failure = files.writeFile(icon, "<svg/>");

  ASSERT_TRUE(failure.has_value());
  EXPECT_TRUE(failure->starts_with(icon.string() + ": ")) << *failure;
  // The 2 is the length of ": ", so at least one character of explanation must follow the path.
  EXPECT_GT(failure->size(), icon.string().size() + 2) << "and says why";
}

TEST_F(LinuxFileSystemTest, AnswersTheFileFacts) {
  // The length is given because the text holds a zero byte: 4 letters, the zero and 11 more
  // characters make 16. Without it the string would end after "text".
  TestFiles::write(home.home() / "license", std::string("text\0with a zero", 16));
  fs::create_symlink(home.home() / "nowhere", home.home() / "dangling");

  EXPECT_EQ(files.homeDirectory(), home.home());
  EXPECT_EQ(files.readFile(home.home() / "license"), std::string("text\0with a zero", 16));
  EXPECT_EQ(files.readFile(home.home() / "missing"), std::nullopt);
  EXPECT_TRUE(files.exists(home.home() / "license"));
  // A dangling link exists here, unlike with std::filesystem::exists, which follows it to the
  // missing target.
  EXPECT_TRUE(files.exists(home.home() / "dangling"));
  EXPECT_FALSE(files.exists(home.home() / "missing"));
  // The answer has three states: false means the volume is known to be writable, while
  // std::nullopt means there is no answer, as for a missing file.
  EXPECT_EQ(files.isOnReadOnlyVolume(home.home() / "license"), false);
  EXPECT_EQ(files.isOnReadOnlyVolume(home.home() / "missing"), std::nullopt);
}

}  // namespace
}  // namespace quillby
