#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ports/login_item_service.h"

namespace quillby {

// Launch at login as an XDG autostart entry: a desktop file in the user's autostart folder that
// starts the program at the next login. There is no approval step on Linux, so the status is
// enabled or not registered, never requires-approval or not found.
class XdgAutostart final : public LoginItemService {
 public:
  // entry: the desktop file (…/autostart/quillby.desktop); program: the absolute path it starts.
  XdgAutostart(std::filesystem::path entry, std::filesystem::path program);

  // Enabled while the file exists and is not switched off (Hidden=true, or GNOME's
  // X-GNOME-Autostart-enabled=false); read afresh at each call.
  LoginItemStatus status() const override;
  // Writes the whole entry to a temporary file beside it and renames it into place, so a reader
  // sees the old entry or the new one, never part of one.
  std::optional<std::string> registerItem() override;
  // Removing an entry that is not there succeeds.
  std::optional<std::string> unregisterItem() override;
  // Linux has no Login Items settings: opens the autostart folder in the file manager, if it
  // exists. No caller reaches it, as nothing waits for approval here.
  void openLoginItemsSettings() override;

 private:
  std::filesystem::path entry_;
  std::filesystem::path program_;
};

}  // namespace quillby
