#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "install/login_item.h"
#include "status/status_presenter.h"

namespace quillby::Transcript {

// "[+12.050] " for 12.05 seconds since the start.
std::string timePrefix(double seconds);

// The request an output report carries, as "battery" or "openLink 11 22 33 44 55 66".
std::string describeRequest(std::span<const std::uint8_t> report);

// The eight lines of "show", each ending in a line break.
std::string describeDisplay(const StatusDisplay& display, LoginMenuState login);

}  // namespace quillby::Transcript
