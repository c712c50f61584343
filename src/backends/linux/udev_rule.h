#pragma once

#include <string_view>

namespace quillby {

// The udev rule that gives the user at the seat access to the dongle: packaging/70-quillby.rules.
std::string_view udevRule();

}  // namespace quillby
