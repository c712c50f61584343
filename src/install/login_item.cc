/*
 * Turns the state of launch at login into what a menu can show, a check mark and an optional
 * notice. Both functions work from their arguments alone and keep nothing between calls.
 */
#include "install/login_item.h"

namespace quillby {

MenuItemState loginCheckMark(AutostartState state) {
  switch (state) {
    case AutostartState::on:
      return MenuItemState::on;
    case AutostartState::waitingForApproval:
      return MenuItemState::mixed;
    case AutostartState::off:
      break;
  }
  // Reached by off and by a value outside the enumeration.
  return MenuItemState::off;
}

std::optional<std::string> LaunchAtLoginNotice::text(AutostartState state,
                                                     const std::optional<std::string>& lastError,
                                                     const Language& language,
                                                     const std::string& approvalText) {
  if (lastError) return language.text("Launch at login failed: %s", {*lastError});
  if (state == AutostartState::waitingForApproval) return language.text(approvalText);
  return std::nullopt;
}

}  // namespace quillby
