#include "backends/linux/file_contents.h"

#include <gtest/gtest.h>

#include <string>

#include "backends/linux/temp_home.h"
#include "backends/linux/test_files.h"

namespace quillby {
namespace {

using namespace std::string_literals;

// What the streams it replaces read: the file's bytes, whatever they are and however many reads
// they take; none for what cannot be read as a file.
TEST(FileContentsTest, ReadsEveryByteOrNothing) {
  const TempHome home;
  const auto file = home.home() / "file";
  const std::string large(3 * 4096 + 17, 'x');
  for (const std::string& content : {""s, "one line\n"s, "a\0b\n\xff"s, large + "end"}) {
    TestFiles::write(file, content);
    EXPECT_EQ(fileContents(file), content) << content.size() << " bytes";
  }
  EXPECT_EQ(fileContents(home.home() / "missing"), std::nullopt);
  EXPECT_EQ(fileContents(home.home()), std::nullopt) << "a folder";
  // The kernel's files say they are empty and are not.
  const auto status = fileContents("/proc/self/status");
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(status->find("Uid:"), std::string::npos);
}

}  // namespace
}  // namespace quillby
