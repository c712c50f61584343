/*
 * Checks the hex formatting of byte strings and of plain numbers. Byte strings keep two digits per
 * byte in either letter case, while numbers drop their leading zeros. A table covers separators
 * and edge cases, and printf serves as an independent reference for single bytes.
 */
#include "protocol/hex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/hex.h"

namespace quillby {
namespace {

using testing::hex;

TEST(Hex, WritesTwoDigitsPerByteWithTheSeparatorBetweenOnly) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string separator;
    std::string lower, upper;
  };
  // Separators go between bytes, so three bytes take two of them and a single byte takes none.
  const std::vector<Case> cases = {
      {"nothing", "", " ", "", ""},
      {"one byte, no separator around it", "0A", " ", "0a", "0A"},
      {"small bytes keep their leading zero", "00 07", "", "0007", "0007"},
      {"letters", "00 AB 7F", " ", "00 ab 7f", "00 AB 7F"},
      {"extremes, joined", "FF 00 10 09", "", "ff001009", "FF001009"},
      {"a longer separator", "11 22 33", ", ", "11, 22, 33", "11, 22, 33"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Hex::lower(hex(c.bytes), c.separator), c.lower);
    EXPECT_EQ(Hex::upper(hex(c.bytes), c.separator), c.upper);
  }
}

TEST(Hex, AgreesWithPrintfForEveryByte) {
  for (unsigned value = 0; value < 256; ++value) {
    const Bytes byte{static_cast<std::uint8_t>(value)};
    // Two digits and the terminating null.
    char lower[3], upper[3];
    std::snprintf(lower, sizeof lower, "%02x", value);
    std::snprintf(upper, sizeof upper, "%02X", value);
    EXPECT_EQ(Hex::lower(byte), lower);
    EXPECT_EQ(Hex::upper(byte), upper);
  }
}

TEST(Hex, NumbersInLowerCaseWithoutLeadingZeros) {
  // Zero must still give one digit, and the largest 64-bit value gives all sixteen.
  const struct {
    std::uint64_t value;
    std::string text;
  } cases[] = {
      {0, "0"}, {0x10, "10"}, {0xE00002E2, "e00002e2"}, {0xFFFFFFFFFFFFFFFF, "ffffffffffffffff"}};
  for (const auto& c : cases) EXPECT_EQ(Hex::number(c.value), c.text);
}

}  // namespace
}  // namespace quillby
