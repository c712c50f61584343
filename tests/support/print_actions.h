/*
 * Lets GoogleTest print a Request or an Action in words when an expectation fails, the second
 * building on the first.
 */
#pragma once

#include <ostream>

#include "monitor/request.h"
#include "protocol/hex.h"

// Readable failure messages for requests and actions.
namespace quillby {

inline void PrintTo(const Request& request, std::ostream* out) {
  // Indexed by the number behind kind(), so the order here must match that enum.
  static constexpr const char* names[] = {"openLink", "closeLink", "connectionStatus", "linkStatus",
                                          "battery"};
  *out << names[static_cast<int>(request.kind())];
  if (request.address().empty()) return;
  *out << "(" << Hex::lower(request.address(), " ") << ")";
}

inline void PrintTo(const Action& action, std::ostream* out) {
  PrintTo(action.request, out);
  *out << " after " << action.after;
}

}  // namespace quillby
