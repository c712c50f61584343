#pragma once

#include <cstdint>
#include <string_view>

#include "protocol/proto.h"

namespace quillby::testing {

// "A5 5A 2C" -> {0xA5, 0x5A, 0x2C}. Spaces and slashes separate bytes and are ignored.
inline Bytes hex(std::string_view text) {
  Bytes out;
  int high = -1;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  return out;
}

// A 512-byte report: the report ID, the frame, zero fill.
inline Bytes report(std::uint8_t reportID, const Bytes& frame) {
  return Proto::wrapReport(reportID, frame);
}

}  // namespace quillby::testing
