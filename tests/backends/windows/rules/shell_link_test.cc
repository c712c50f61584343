/*
 * Checks the bytes of a generated Windows shortcut against the documented shell link format. The
 * helpers read little-endian numbers and UTF-16 text at an offset, and the main test walks the
 * link from its fixed header through the link information to the working folder and the closing
 * block. Each part's position comes from sizes and offsets stored before it, so one wrong size
 * upsets the checks after it. The last test covers paths that get no link.
 */
#include "backends/windows/rules/shell_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "backends/windows/rules/windows_paths.h"

namespace quillby {
namespace {

std::uint32_t read32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    // The highest byte is taken first, so 4C 00 00 00 reads as 0x4C. The cast stops bytes from
    // 0x80 up being sign-extended, and at() throws past the end instead of reading stray memory.
    value = (value << 8U) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  }
  return value;
}

std::uint16_t read16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                                    (static_cast<unsigned char>(bytes.at(at + 1)) << 8U));
}

// UTF-16LE, NUL-terminated, from at; non-ASCII code units kept as their numbers.
std::u16string utf16At(const std::string& bytes, std::size_t at, std::size_t count = 0) {
  std::u16string out;
  for (std::size_t i = at; count == 0 || out.size() < count; i += 2) {
    const auto unit = static_cast<char16_t>(read16(bytes, i));
    if (count == 0 && unit == 0) break;
    out.push_back(unit);
  }
  return out;
}

// What a reader of the documented form finds in it: the header's size, class and flags, the local
// path in the link's information, the working folder, the end.
TEST(ShellLinkTest, ALinkToAProgramAsTheDocumentedFormReadsIt) {
  const std::string link = ShellLink::toProgram(
      WindowsPaths::fromText("C:/Users/Łukasz/AppData/Local/Programs/Quillby/quillby-tray.exe"));
  ASSERT_GT(link.size(), 0x4CU);
  EXPECT_EQ(read32(link, 0), 0x4CU);
  // The class identifier's first field is stored little-endian. The length is explicit because the
  // bytes contain NULs.
  EXPECT_EQ(link.substr(4, 4), std::string("\x01\x14\x02\x00", 4));
  EXPECT_EQ(link.substr(12, 8), std::string("\xC0\x00\x00\x00\x00\x00\x00\x46", 8));
  const std::uint32_t flags = read32(link, 20);
  EXPECT_EQ(flags & 0x1U, 0U) << "no item list";
  EXPECT_NE(flags & 0x2U, 0U) << "link information";
  EXPECT_NE(flags & 0x10U, 0U) << "working folder";
  EXPECT_NE(flags & 0x80U, 0U) << "Unicode strings";
  EXPECT_EQ(read32(link, 60), 1U) << "shown normally";

  const std::size_t info = 0x4C;
  const std::uint32_t infoSize = read32(link, info);
  // A header of 0x24 bytes has room for the offsets of the Unicode paths; the shorter form of 0x1C
  // has not.
  EXPECT_EQ(read32(link, info + 4), 0x24U);
  EXPECT_EQ(read32(link, info + 8), 1U);
  const std::u16string target =
      u"C:\\Users\\\u0141ukasz\\AppData\\Local\\Programs\\Quillby\\quillby-tray.exe";
  // The offsets stored in the link information count from its own start, not from the file's,
  // hence info is added each time.
  EXPECT_EQ(utf16At(link, info + read32(link, info + 28)), target);
  // The ANSI form: a '?' where the letter is not ASCII.
  EXPECT_EQ(std::string(link.c_str() + info + read32(link, info + 16)),
            "C:\\Users\\?ukasz\\AppData\\Local\\Programs\\Quillby\\quillby-tray.exe");
  const std::size_t volume = info + read32(link, info + 12);
  EXPECT_EQ(read32(link, volume + 4), 3U) << "a fixed drive";

  const std::size_t workingDir = info + infoSize;
  const std::u16string folder = target.substr(0, target.rfind(u'\\'));
  // The working folder is stored as a count of UTF-16 units followed by the text, with no NUL, so
  // it must be read by length.
  EXPECT_EQ(read16(link, workingDir), folder.size());
  EXPECT_EQ(utf16At(link, workingDir + 2, folder.size()), folder);
  // Two bytes of count, two for each unit and four of closing block. This folder has 46 units, so
  // 98 bytes follow the link information.
  EXPECT_EQ(link.size(), workingDir + 2 + 2 * folder.size() + 4);
  EXPECT_EQ(read32(link, link.size() - 4), 0U);
}

TEST(ShellLinkTest, OnlyAProgramOnADriveHasOne) {
  EXPECT_EQ(ShellLink::toProgram(""), "");
  EXPECT_EQ(ShellLink::toProgram("quillby-tray.exe"), "");
  // A network path has no drive letter and is refused with an empty result, as are the empty and
  // the relative path.
  EXPECT_EQ(ShellLink::toProgram(R"(\\server\share\quillby-tray.exe)"), "");
  EXPECT_NE(ShellLink::toProgram(R"(D:\q.exe)"), "");
}

}  // namespace
}  // namespace quillby
