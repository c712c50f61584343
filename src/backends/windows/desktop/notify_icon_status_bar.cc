/*
 * Draws the battery state into the notification area icon and opens its menu on a click.
 * NotifyIconStatusBar hands its loop, icon, application and look to each Item it makes. A face
 * given to show() is kept, turned into a bitmap and tooltip by draw(), and passed to NotifyIcon.
 * Watched system messages lead back to draw() only when the look or size differs from what was
 * last drawn. A click goes through onActivated to openMenu(), which runs the chosen action.
 */
#include "backends/windows/desktop/notify_icon_status_bar.h"

#include <shellscalingapi.h>

#include <utility>

#include "backends/windows/desktop/popup_menu.h"
#include "backends/windows/wide_text.h"

namespace quillby {
namespace {

constexpr std::size_t tipLength = 127;  // szTip holds 128 characters, its end included

// The DPI of the monitor that holds the taskbar, where the icon is shown; the system's otherwise.
UINT taskbarDpi() {
  // There is no such window while Explorer is not running, hence the fallback to the system's DPI.
  HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (taskbar != nullptr) {
    UINT x = 0;
    UINT y = 0;
    HMONITOR monitor = MonitorFromWindow(taskbar, MONITOR_DEFAULTTOPRIMARY);
    if (GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y) == S_OK && y > 0) return y;
  }
  return GetDpiForSystem();
}

bool systemUsesLightTheme() {
  DWORD light = 0;
  DWORD size = sizeof light;
  const LSTATUS read = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"SystemUsesLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  // Without the value (Windows before 10 1903, wine) the taskbar is dark.
  return read == ERROR_SUCCESS && light != 0;
}

}  // namespace

TaskbarLook TaskbarLook::system() {
  // Both are functions rather than values, so each draw and each comparison asks the system
  // afresh.
  return {[] { return GetSystemMetricsForDpi(SM_CXSMICON, taskbarDpi()); }, systemUsesLightTheme};
}

// The one icon; it leaves the area when the last holder lets it go.
class NotifyIconStatusBar::Item final : public StatusItem {
 public:
  Item(const std::shared_ptr<MessageLoop>& loop, std::shared_ptr<NotifyIcon> icon,
       std::shared_ptr<Application> application, TaskbarLook look)
      : icon_(std::move(icon)), application_(std::move(application)), look_(std::move(look)) {
    icon_->onActivated = [this](POINT anchor) { openMenu(anchor); };
    // What changes the icon's size or the taskbar's ink.
    for (const UINT message :
         {static_cast<UINT>(WM_DPICHANGED), static_cast<UINT>(WM_SETTINGCHANGE),
          static_cast<UINT>(WM_DISPLAYCHANGE), static_cast<UINT>(WM_THEMECHANGED)}) {
      watches_.push_back(loop->watchMessage(message, [this](WPARAM, LPARAM) {
        redrawIfChanged();
        return LRESULT{0};
      }));
    }
  }
  // The callback holds this, so it is replaced before the Item goes. The icon leaves the area
  // before its handle is destroyed.
  ~Item() override {
    icon_->onActivated = [](POINT) {};
    icon_->remove();
    if (drawn_ != nullptr) DestroyIcon(drawn_);
  }
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;

  void show(const StatusFace& face) override {
    face_ = face;
    shown_ = true;
    draw();
  }

  void setMenu(std::shared_ptr<Menu> menu) override {
    // A menu of another kind becomes null here, and a click then opens nothing.
    menu_ = std::dynamic_pointer_cast<PopupMenu>(std::move(menu));
  }

 private:
  // A face without a percentage is drawn dimmed.
  TrayIconImage::Look lookNow() const {
    return {.percent = face_.percent,
            .low = face_.isLow,
            .dimmed = !face_.percent,
            .lightTaskbar = look_.isLight()};
  }

  // The old handle is destroyed only after show() has replaced it, since NotifyIcon keeps the
  // handle it was given and the caller must keep that alive.
  void draw() {
    const TrayIconImage::Look look = lookNow();
    const int size = look_.iconSize();
    HICON made = TrayIconImage::icon(look, size);
    icon_->show(made, tooltip(face_));
    if (drawn_ != nullptr) DestroyIcon(drawn_);
    drawn_ = made;
    drawnLook_ = look;
    drawnSize_ = size;
  }

  // WM_SETTINGCHANGE comes for many unrelated settings, so the comparison spares needless redraws.
  // Before the first show() there is no face to draw.
  void redrawIfChanged() {
    if (shown_ && (lookNow() != drawnLook_ || look_.iconSize() != drawnSize_)) draw();
  }

  void openMenu(POINT anchor) {
    if (!menu_) return;
    const auto chosen = menu_->track(icon_->window(), anchor);
    if (!chosen) return;
    // Quitting goes to the application port; other actions run themselves.
    if (chosen->kind() == MenuAction::Kind::terminate) {
      if (application_) application_->terminate();
      return;
    }
    chosen->run();
  }

  std::shared_ptr<NotifyIcon> icon_;
  std::shared_ptr<Application> application_;
  TaskbarLook look_;
  std::vector<std::unique_ptr<MessageLoop::Watch>> watches_;
  std::shared_ptr<PopupMenu> menu_;
  StatusFace face_;
  bool shown_ = false;
  HICON drawn_ = nullptr;
  TrayIconImage::Look drawnLook_;
  int drawnSize_ = 0;
};

NotifyIconStatusBar::NotifyIconStatusBar(std::shared_ptr<MessageLoop> loop,
                                         std::shared_ptr<NotifyIcon> icon,
                                         std::shared_ptr<Application> application, TaskbarLook look)
    : loop_(std::move(loop)),
      icon_(std::move(icon)),
      application_(std::move(application)),
      look_(std::move(look)) {}

std::shared_ptr<StatusItem> NotifyIconStatusBar::makeStatusItem() {
  return std::make_shared<Item>(loop_, icon_, application_, look_);
}

std::shared_ptr<Menu> NotifyIconStatusBar::makeMenu() {
  return std::make_shared<PopupMenu>();
}

std::wstring NotifyIconStatusBar::tooltip(const StatusFace& face) {
  std::wstring tip;
  for (const auto& row : face.details) {
    const std::wstring line = widen(row);
    // The 1 is the line break before every row but the first: after 60 characters a row of 66
    // makes 127 and fits, one of 67 makes 128 and ends the tooltip.
    const std::size_t needed = tip.size() + (tip.empty() ? 0 : 1) + line.size();
    if (needed > tipLength) {
      // Only a first row that is too long by itself is cut; later ones are left out whole.
      if (tip.empty()) tip = line.substr(0, tipLength);
      break;
    }
    if (!tip.empty()) tip += L'\n';
    tip += line;
  }
  return tip.empty() ? std::wstring(L"Quillby") : tip;
}

}  // namespace quillby
