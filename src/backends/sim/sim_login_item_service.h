#pragma once

#include <optional>
#include <string>

#include "ports/login_item_service.h"

namespace quillby {

// A login-item service in memory. Registering succeeds and enables the item unless scripted
// otherwise; unregistering leaves it not registered.
class SimLoginItemService : public LoginItemService {
 public:
  LoginItemStatus status() const override { return status_; }
  std::optional<std::string> registerItem() override;
  std::optional<std::string> unregisterItem() override;
  void openLoginItemsSettings() override { ++settingsOpened_; }

  // Scripting.
  void setStatus(LoginItemStatus status) { status_ = status; }
  // With a text, every later register (or unregister) fails with it and changes nothing.
  void failRegister(std::optional<std::string> error) { registerError_ = std::move(error); }
  void failUnregister(std::optional<std::string> error) { unregisterError_ = std::move(error); }
  // A successful register leaves the item waiting for the user's approval.
  void registerNeedsApproval(bool needsApproval) { needsApproval_ = needsApproval; }

  // Inspection.
  int registerCalls() const { return registerCalls_; }
  int unregisterCalls() const { return unregisterCalls_; }
  int settingsOpened() const { return settingsOpened_; }

 private:
  LoginItemStatus status_ = LoginItemStatus::notRegistered;
  std::optional<std::string> registerError_;
  std::optional<std::string> unregisterError_;
  bool needsApproval_ = false;
  int registerCalls_ = 0;
  int unregisterCalls_ = 0;
  int settingsOpened_ = 0;
};

}  // namespace quillby
