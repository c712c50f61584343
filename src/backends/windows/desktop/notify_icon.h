#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/windows/message_loop.h"

namespace quillby {

// The one icon of this program in the notification area, on the loop's window: added with
// NOTIFYICON_VERSION_4 the first time it is shown, changed in place after, put back when Explorer
// starts again (TaskbarCreated), and gone when removed. Its balloons are its own too.
class NotifyIcon {
 public:
  // Shell_NotifyIconW, or a test's stand-in that records what reached it.
  using Shell = std::function<bool(DWORD message, NOTIFYICONDATAW& data)>;
  static bool systemShell(DWORD message, NOTIFYICONDATAW& data);

  // The message the icon's events come in, on the loop's window.
  static constexpr UINT callbackMessage = WM_APP + 0x51;

  explicit NotifyIcon(std::shared_ptr<MessageLoop> loop, Shell shell = systemShell);
  ~NotifyIcon();
  NotifyIcon(const NotifyIcon&) = delete;
  NotifyIcon& operator=(const NotifyIcon&) = delete;

  // A click on the icon, left or right, or Enter or Space on it: where the menu opens, in screen
  // coordinates (the icon's own place where the taskbar says, else the cursor's).
  std::function<void(POINT anchor)> onActivated = [](POINT) {};
  // Explorer has put its taskbar back: the icon is there again.
  std::function<void()> onRestored = [] {};

  // Shows icon (the caller keeps it alive while shown) with the tooltip, adding the icon to the
  // area if it is not there yet.
  void show(HICON icon, const std::wstring& tip);
  // A balloon, replacing the one on screen; Windows 10 and 11 show it as a toast. Dropped while
  // the icon is not in the area.
  void balloon(const std::wstring& title, const std::wstring& text, HICON largeIcon);
  // Takes the balloon off the screen.
  void withdrawBalloon();
  // Takes the icon out of the area.
  void remove();

  bool isShown() const { return added_; }
  // The loop's window, which menus are shown for.
  HWND window() const { return loop_->window(); }

 private:
  NOTIFYICONDATAW base(UINT flags) const;
  bool add();
  LRESULT onCallback(WPARAM wParam, LPARAM lParam);

  std::shared_ptr<MessageLoop> loop_;
  Shell shell_;
  std::vector<std::unique_ptr<MessageLoop::Watch>> watches_;
  HICON icon_ = nullptr;
  std::wstring tip_;
  bool wanted_ = false;
  bool added_ = false;
  // Whether the taskbar took NOTIFYICON_VERSION_4, whose events name what happened.
  bool version4_ = false;
};

}  // namespace quillby
