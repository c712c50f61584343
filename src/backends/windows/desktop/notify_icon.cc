#include "backends/windows/desktop/notify_icon.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <utility>

namespace quillby {
namespace {

constexpr UINT iconId = 1;

// Copies text into a fixed field of the structure, cut to fit on a whole character.
template <std::size_t N>
// NOLINTNEXTLINE(modernize-avoid-c-arrays): the structure's own fields
void copyInto(wchar_t (&field)[N], const std::wstring& text) {
  std::size_t length = std::min(text.size(), N - 1);
  // Not half of a surrogate pair.
  if (length > 0 && length < text.size() && text[length - 1] >= 0xD800 &&
      text[length - 1] < 0xDC00) {
    --length;
  }
  std::copy_n(text.begin(), length, std::begin(field));
  std::next(std::begin(field), static_cast<std::ptrdiff_t>(length))[0] = L'\0';
}

}  // namespace

bool NotifyIcon::systemShell(DWORD message, NOTIFYICONDATAW& data) {
  return Shell_NotifyIconW(message, &data) != FALSE;
}

NotifyIcon::NotifyIcon(std::shared_ptr<MessageLoop> loop, Shell shell)
    : loop_(std::move(loop)), shell_(std::move(shell)) {
  watches_.push_back(loop_->watchMessage(callbackMessage, [this](WPARAM wParam, LPARAM lParam) {
    return onCallback(wParam, lParam);
  }));
  // Broadcast to every top-level window when Explorer's taskbar starts (again).
  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  if (taskbarCreated != 0) {
    watches_.push_back(loop_->watchMessage(taskbarCreated, [this](WPARAM, LPARAM) {
      if (wanted_) {
        added_ = false;
        if (add()) onRestored();
      }
      return LRESULT{0};
    }));
  }
}

NotifyIcon::~NotifyIcon() {
  remove();
}

NOTIFYICONDATAW NotifyIcon::base(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = loop_->window();
  data.uID = iconId;
  data.uFlags = flags;
  return data;
}

bool NotifyIcon::add() {
  NOTIFYICONDATAW data = base(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
  data.uCallbackMessage = callbackMessage;
  data.hIcon = icon_;
  copyInto(data.szTip, tip_);
  if (!shell_(NIM_ADD, data)) return false;
  added_ = true;
  NOTIFYICONDATAW version = base(0);
  version.uVersion = NOTIFYICON_VERSION_4;  // NOLINT(cppcoreguidelines-pro-type-union-access)
  version4_ = shell_(NIM_SETVERSION, version);
  return true;
}

void NotifyIcon::show(HICON icon, const std::wstring& tip) {
  icon_ = icon;
  tip_ = tip;
  wanted_ = true;
  if (added_) {
    NOTIFYICONDATAW data = base(NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    data.hIcon = icon_;
    copyInto(data.szTip, tip_);
    if (shell_(NIM_MODIFY, data)) return;
    // Gone without a word (Explorer ended): add it again.
    added_ = false;
  }
  add();
}

void NotifyIcon::balloon(const std::wstring& title, const std::wstring& text, HICON largeIcon) {
  if (!added_) return;
  NOTIFYICONDATAW data = base(NIF_INFO);
  copyInto(data.szInfoTitle, title);
  copyInto(data.szInfo, text);
  // NIIF_USER without a picture of its own shows the icon's.
  data.dwInfoFlags = NIIF_USER | (largeIcon != nullptr ? NIIF_LARGE_ICON : 0);
  data.hBalloonIcon = largeIcon;
  shell_(NIM_MODIFY, data);
}

void NotifyIcon::withdrawBalloon() {
  if (!added_) return;
  // An empty text takes the balloon down.
  NOTIFYICONDATAW data = base(NIF_INFO);
  shell_(NIM_MODIFY, data);
}

void NotifyIcon::remove() {
  wanted_ = false;
  if (!added_) return;
  NOTIFYICONDATAW data = base(0);
  shell_(NIM_DELETE, data);
  added_ = false;
}

LRESULT NotifyIcon::onCallback(WPARAM wParam, LPARAM lParam) {
  // Version 4 names the event in the low word and gives the icon's place in wParam; the older
  // form gives the mouse message alone.
  const UINT event = version4_ ? LOWORD(lParam) : static_cast<UINT>(lParam);
  const bool activated =
      version4_ ? (event == NIN_SELECT || event == NIN_KEYSELECT || event == WM_CONTEXTMENU)
                : (event == WM_LBUTTONUP || event == WM_RBUTTONUP);
  if (!activated) return 0;
  POINT anchor{};
  if (version4_) {
    anchor = {GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)};
  } else {
    GetCursorPos(&anchor);
  }
  onActivated(anchor);
  return 0;
}

}  // namespace quillby
