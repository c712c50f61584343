#pragma once

#include <optional>
#include <string>

#include "ports/autostart.h"

namespace quillby {

// Autostart in memory. Enabling succeeds and turns it on unless scripted otherwise; disabling
// turns it off.
class SimAutostart : public Autostart {
 public:
  AutostartState state() const override { return state_; }
  std::optional<std::string> enable() override;
  std::optional<std::string> disable() override;
  void openAutostartSettings() override { ++settingsOpened_; }

  // Scripting.
  void setState(AutostartState state) { state_ = state; }
  // With a text, every later enable (or disable) fails with it and changes nothing.
  void failEnable(std::optional<std::string> error) { enableError_ = std::move(error); }
  void failDisable(std::optional<std::string> error) { disableError_ = std::move(error); }
  // A successful enable leaves it waiting for the user's approval.
  void enableNeedsApproval(bool needsApproval) { needsApproval_ = needsApproval; }

  // Inspection.
  int enableCalls() const { return enableCalls_; }
  int disableCalls() const { return disableCalls_; }
  int settingsOpened() const { return settingsOpened_; }

 private:
  AutostartState state_ = AutostartState::off;
  std::optional<std::string> enableError_;
  std::optional<std::string> disableError_;
  bool needsApproval_ = false;
  int enableCalls_ = 0;
  int disableCalls_ = 0;
  int settingsOpened_ = 0;
};

}  // namespace quillby
