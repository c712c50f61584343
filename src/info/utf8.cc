#include "info/utf8.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillby::Utf8 {
namespace {

struct Lead {
  std::size_t continuations;
  // The range the first continuation byte must fall in; it is what excludes overlong forms,
  // surrogates and code points past U+10FFFF.
  std::uint8_t low;
  std::uint8_t high;
};

// None for a byte that cannot start a multi-byte sequence.
std::optional<Lead> leadOf(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return Lead{1, 0x80, 0xBF};
  if (byte == 0xE0) return Lead{2, 0xA0, 0xBF};
  if (byte == 0xED) return Lead{2, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return Lead{2, 0x80, 0xBF};
  if (byte == 0xF0) return Lead{3, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return Lead{3, 0x80, 0xBF};
  if (byte == 0xF4) return Lead{3, 0x80, 0x8F};
  return std::nullopt;
}

bool isContinuation(std::uint8_t byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace

bool isValid(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    const auto lead = leadOf(byte);
    if (!lead || bytes.size() - i <= lead->continuations) return false;
    const auto first = static_cast<std::uint8_t>(bytes[i + 1]);
    if (first < lead->low || first > lead->high) return false;
    for (std::size_t k = 2; k <= lead->continuations; ++k) {
      if (!isContinuation(static_cast<std::uint8_t>(bytes[i + k]))) return false;
    }
    i += lead->continuations + 1;
  }
  return true;
}

}  // namespace quillby::Utf8
