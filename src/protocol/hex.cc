/*
 * Writes bytes and numbers as hexadecimal text; lower and upper differ only in the digit table
 * they hand to join.
 */
#include "protocol/hex.h"

namespace quillby::Hex {
namespace {

std::string join(std::span<const std::uint8_t> bytes, std::string_view separator,
                 std::string_view digits) {
  std::string out;
  if (bytes.empty()) return out;
  out.reserve(bytes.size() * (2 + separator.size()));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += separator;
    const auto byte = static_cast<std::size_t>(bytes[i]);
    // The high half goes first: 0xAB takes digits[10], then digits[11].
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
  }
  return out;
}

}  // namespace

std::string lower(std::span<const std::uint8_t> bytes, std::string_view separator) {
  return join(bytes, separator, "0123456789abcdef");
}

std::string upper(std::span<const std::uint8_t> bytes, std::string_view separator) {
  return join(bytes, separator, "0123456789ABCDEF");
}

std::string number(std::uint64_t value) {
  std::string text;
  // Digits come out lowest first, so each goes in at the front; testing at the end lets 0 give
  // "0".
  do {
    text.insert(text.begin(), "0123456789abcdef"[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

}  // namespace quillby::Hex
