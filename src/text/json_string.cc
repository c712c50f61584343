/*
 * Writes text as a quoted JSON literal in one pass, byte by byte, using short escapes where it has
 * them.
 */
#include "text/json_string.h"

#include <array>
#include <cstdio>

namespace quillby {

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          std::array<char, 8> escaped{};
          if (std::snprintf(escaped.data(), escaped.size(), "\\u%04x", static_cast<unsigned>(c)) >
              0) {
            out += escaped.data();
          }
        } else {
          out += c;  // UTF-8 passes as it is
        }
    }
  }
  return out + "\"";
}

}  // namespace quillby
