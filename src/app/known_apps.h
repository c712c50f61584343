#pragma once

#include <string_view>

namespace quillby::KnownApps {

// The headset maker's companion application, as RunningApps names it; while it runs, the control
// link stays open for it.
inline constexpr std::string_view shokzConnectIdentifier = "com.shokz.connect";

}  // namespace quillby::KnownApps
