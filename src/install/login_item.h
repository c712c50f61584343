#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ports/autostart.h"
#include "ports/status_bar.h"
#include "text/language.h"

namespace quillby {

// The check mark of the "Launch at login" row: on, off, or mixed while it waits for approval. Any
// other value counts as off.
MenuItemState loginCheckMark(AutostartState state);

namespace LaunchAtLoginNotice {
// For a caller without the platform's words for where launch at login is approved.
inline constexpr const char* plainApproval = N_("Launch at login needs your approval.");

// The notice row for launch at login, in the language; none hides the row. A present error wins
// over any state; waiting for approval shows approvalText, the platform's words for where to
// approve it.
std::optional<std::string> text(AutostartState state, const std::optional<std::string>& lastError,
                                const Language& language = {},
                                const std::string& approvalText = plainApproval);
}  // namespace LaunchAtLoginNotice

}  // namespace quillby
