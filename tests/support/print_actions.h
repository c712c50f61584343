#pragma once

#include <cstdio>
#include <ostream>

#include "monitor/request.h"

// Readable failure messages for requests and actions.
namespace quillby {

inline void PrintTo(const Request& request, std::ostream* out) {
  static constexpr const char* names[] = {"openLink", "closeLink", "connectionStatus", "linkStatus",
                                          "battery"};
  *out << names[static_cast<int>(request.kind())];
  if (request.address().empty()) return;
  *out << "(";
  for (std::size_t i = 0; i < request.address().size(); ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(request.address()[i]));
    *out << (i ? " " : "") << digits;
  }
  *out << ")";
}

inline void PrintTo(const Action& action, std::ostream* out) {
  PrintTo(action.request, out);
  *out << " after " << action.after;
}

}  // namespace quillby
