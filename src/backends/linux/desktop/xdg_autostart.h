#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ports/autostart.h"

namespace quillby {

// Launch at login as an XDG autostart entry: a desktop file in the user's autostart folder that
// starts the program at the next login. There is no approval step on Linux, so the state is on or
// off, never waiting for approval.
class XdgAutostart final : public Autostart {
 public:
  // entry: the desktop file (…/autostart/quillby.desktop); program: the absolute path it starts.
  XdgAutostart(std::filesystem::path entry, std::filesystem::path program);

  // On while the file exists and is not switched off (Hidden=true, or GNOME's
  // X-GNOME-Autostart-enabled=false); read afresh at each call.
  AutostartState state() const override;
  // Writes the whole entry to a temporary file beside it and renames it into place, so a reader
  // sees the old entry or the new one, never part of one.
  std::optional<std::string> enable() override;
  // Removing an entry that is not there succeeds.
  std::optional<std::string> disable() override;
  // Desktops share no settings page for it: opens the autostart folder in the file manager, if it
  // exists. No caller reaches it, as nothing waits for approval here.
  void openAutostartSettings() override;

 private:
  std::filesystem::path entry_;
  std::filesystem::path program_;
};

}  // namespace quillby
