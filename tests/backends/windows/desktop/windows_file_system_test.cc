/*
 * Exercises writing, reading, copying and removing files on the real disk, in a temporary folder
 * that the fixture makes before each test and deletes afterwards. WindowsFileSystem is given two
 * paths, the root and an install folder below it; the second test shows that emptied folders are
 * cleared away inside the install folder and left alone elsewhere. Operations that change files
 * return nothing on success and a text on failure.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backends/windows/desktop/windows_services.h"

namespace quillby {
namespace {

namespace fs = std::filesystem;

class WindowsFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of each test's own: the tests run side by side.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Widening the name character by character is enough, as test names are plain ASCII.
    root = fs::temp_directory_path() / (L"quillby-files-" + std::wstring(name.begin(), name.end()));
    std::error_code ignored;
    // Clears what an interrupted run may have left; a folder that does not exist is no error.
    fs::remove_all(root, ignored);
    fs::create_directories(root);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // Binary mode keeps line ends and other bytes as they are. A file that cannot be opened reads as
  // empty.
  static std::string contentOf(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  fs::path root;
};

TEST_F(WindowsFileSystemTest, WritesWholeFilesReplacingOnesThereAndCopiesOnlyToANewPlace) {
  WindowsFileSystem files(root, root / L"Programs" / L"Quillby");
  const fs::path shortcut = root / L"Start Menu" / L"Programs" / L"Quillby.lnk";
  // Neither Start Menu nor Programs exists yet, so the write has to create them.
  ASSERT_EQ(files.writeFile(shortcut, "first"), std::nullopt);
  // The length is given because the text holds a NUL, which would otherwise end it after three
  // bytes.
  ASSERT_EQ(files.writeFile(shortcut, std::string("sec\0ond", 7)), std::nullopt);
  EXPECT_EQ(contentOf(shortcut), std::string("sec\0ond", 7));
  EXPECT_EQ(files.readFile(shortcut), std::string("sec\0ond", 7));
  EXPECT_FALSE(fs::exists(shortcut.string() + ".partial"));

  const fs::path folder = root / L"Downloads" / L"Łukasz's" / L"locale";
  ASSERT_EQ(files.writeFile(folder / L"de" / L"quillby.mo", "de"), std::nullopt);
  const fs::path copied = root / L"Programs" / L"Quillby" / L"locale";
  ASSERT_EQ(files.copy(folder, copied), std::nullopt);
  EXPECT_EQ(contentOf(copied / L"de" / L"quillby.mo"), "de");
  // The target is there now, so the copy must fail and name it.
  const auto again = files.copy(folder, copied);
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(again->find("locale"), std::string::npos);
  EXPECT_EQ(files.readFile(root / L"missing"), std::nullopt);
}

// What Uninstall leaves of the install folder: nothing, once its last file has gone; the folders
// above it stay.
TEST_F(WindowsFileSystemTest, TheInstallFoldersFoldersGoWithTheirLastFile) {
  const fs::path install = root / L"Programs" / L"Quillby";
  WindowsFileSystem files(root, install);
  ASSERT_EQ(files.writeFile(install / L"quillby.exe", "x"), std::nullopt);
  ASSERT_EQ(files.writeFile(install / L"locale" / L"de" / L"LC_MESSAGES" / L"quillby.mo", "de"),
            std::nullopt);
  ASSERT_EQ(files.writeFile(root / L"Elsewhere" / L"keep.txt", "k"), std::nullopt);

  ASSERT_EQ(files.moveToTrash(install / L"locale" / L"de" / L"LC_MESSAGES" / L"quillby.mo"),
            std::nullopt);
  // One removal empties LC_MESSAGES, then de, then locale, and all three go; the install folder
  // stays while quillby.exe is in it.
  EXPECT_FALSE(fs::exists(install / L"locale"));
  EXPECT_TRUE(fs::exists(install / L"quillby.exe"));
  ASSERT_EQ(files.moveToTrash(install / L"quillby.exe"), std::nullopt);
  EXPECT_FALSE(fs::exists(install));
  EXPECT_TRUE(fs::exists(root / L"Programs"));

  ASSERT_EQ(files.moveToTrash(root / L"Elsewhere" / L"keep.txt"), std::nullopt);
  EXPECT_TRUE(fs::exists(root / L"Elsewhere")) << "not the install folder's";
  EXPECT_TRUE(files.moveToTrash(root / L"missing").has_value());
}

}  // namespace
}  // namespace quillby
