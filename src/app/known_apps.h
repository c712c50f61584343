#pragma once

#include <string_view>

namespace quillby::KnownApps {

// The headset maker's companion application; while it runs, the control link stays open for it.
inline constexpr std::string_view shokzConnectBundleID = "com.shokz.connect";

}  // namespace quillby::KnownApps
