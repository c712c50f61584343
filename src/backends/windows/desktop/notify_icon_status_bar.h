#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "backends/windows/desktop/notify_icon.h"
#include "backends/windows/desktop/tray_icon_image.h"
#include "backends/windows/message_loop.h"
#include "ports/application.h"
#include "ports/status_bar.h"

namespace quillby {

// What the icon is drawn for: the taskbar's small-icon size at its monitor's DPI, and its theme.
struct TaskbarLook {
  std::function<int()> iconSize;
  std::function<bool()> isLight;

  // Asked of the system: the taskbar's monitor and the user's personalisation.
  static TaskbarLook system();
};

// The status bar on Windows: the one icon in the notification area, the percentage drawn into it,
// the menu rows in its tooltip, its menu on a click. The icon is drawn again when the taskbar's
// DPI or theme changes, and comes back when Explorer restarts.
class NotifyIconStatusBar final : public StatusBar {
 public:
  NotifyIconStatusBar(std::shared_ptr<MessageLoop> loop, std::shared_ptr<NotifyIcon> icon,
                      std::shared_ptr<Application> application,
                      TaskbarLook look = TaskbarLook::system());

  std::shared_ptr<StatusItem> makeStatusItem() override;
  std::shared_ptr<Menu> makeMenu() override;

  // The tooltip for a face: as many whole rows as the 127 characters Windows shows take.
  static std::wstring tooltip(const StatusFace& face);

 private:
  class Item;
  std::shared_ptr<MessageLoop> loop_;
  std::shared_ptr<NotifyIcon> icon_;
  std::shared_ptr<Application> application_;
  TaskbarLook look_;
};

}  // namespace quillby
