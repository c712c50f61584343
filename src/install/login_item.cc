/*
 * Translates the login item's status into a menu check mark and an optional notice.
 */
#include "install/login_item.h"

namespace quillby {
namespace {

LoginMenuState::Value stateOf(LoginItemStatus status) {
  switch (status) {
    case LoginItemStatus::enabled:
      return LoginMenuState::on;
    case LoginItemStatus::requiresApproval:
      return LoginMenuState::mixed;
    // Every status other than enabled or awaiting approval shows as unchecked.
    default:
      return LoginMenuState::off;
  }
}

}  // namespace

LoginMenuState::LoginMenuState(LoginItemStatus status) : value_(stateOf(status)) {}

std::optional<std::string> LaunchAtLoginNotice::text(LoginItemStatus status,
                                                     const std::optional<std::string>& lastError,
                                                     std::string_view approvalText) {
  // An error comes before the approval text, so when both apply only the failure is told. With
  // neither there is no notice.
  if (lastError) return "Launch at login failed: " + *lastError;
  if (status == LoginItemStatus::requiresApproval) return std::string(approvalText);
  return std::nullopt;
}

}  // namespace quillby
