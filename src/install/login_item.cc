#include "install/login_item.h"

namespace quillby {
namespace {

LoginMenuState::Value stateOf(LoginItemStatus status) {
  switch (status) {
    case LoginItemStatus::enabled:
      return LoginMenuState::on;
    case LoginItemStatus::requiresApproval:
      return LoginMenuState::mixed;
    default:
      return LoginMenuState::off;
  }
}

}  // namespace

LoginMenuState::LoginMenuState(LoginItemStatus status) : value_(stateOf(status)) {}

std::optional<std::string> LaunchAtLoginNotice::text(LoginItemStatus status,
                                                     const std::optional<std::string>& lastError,
                                                     const Language& language,
                                                     const std::string& approvalText) {
  if (lastError) return language.text("Launch at login failed: %s", {*lastError});
  if (status == LoginItemStatus::requiresApproval) return language.text(approvalText);
  return std::nullopt;
}

}  // namespace quillby
