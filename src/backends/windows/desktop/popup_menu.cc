#include "backends/windows/desktop/popup_menu.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "backends/windows/wide_text.h"

namespace quillby {

class PopupMenu::Row final : public MenuItem {
 public:
  enum class Kind { item, choice, separator, submenu };

  Row(Kind kind, std::string title, MenuAction action)
      : kind_(kind), title_(std::move(title)), action_(std::move(action)) {}

  void setTitle(std::string title) override { title_ = std::move(title); }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  void setHidden(bool hidden) override { hidden_ = hidden; }
  void setState(MenuItemState state) override { state_ = state; }

  Kind kind() const { return kind_; }
  bool hidden() const { return hidden_; }
  PopupMenu& submenu() { return *submenu_; }

  // Appends the row to menu, with its command identifier when it can be chosen; a submenu's rows
  // with it.
  // NOLINTNEXTLINE(misc-no-recursion): as deep as the menu's submenus, one here
  void appendTo(HMENU menu, std::vector<const MenuAction*>& actions, HBITMAP mixedMark) const {
    if (kind_ == Kind::separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      return;
    }
    // An & would be taken for an access key.
    std::wstring title = widen(title_);
    for (std::size_t at = title.find(L'&'); at != std::wstring::npos;
         at = title.find(L'&', at + 2)) {
      title.insert(at, 1, L'&');
    }
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_STATE | MIIM_FTYPE | MIIM_ID;
    info.fType = kind_ == Kind::choice ? MFT_RADIOCHECK : MFT_STRING;
    info.dwTypeData = title.data();
    info.fState =
        (enabled_ ? MFS_ENABLED : MFS_DISABLED) |
        (state_ == MenuItemState::on || (state_ == MenuItemState::mixed && kind_ != Kind::choice)
             ? MFS_CHECKED
             : MFS_UNCHECKED);
    if (kind_ == Kind::submenu) {
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = submenu_->buildWith(actions, mixedMark);
    } else if (action_.kind() != MenuAction::Kind::none) {
      actions.push_back(&action_);
      info.wID = static_cast<UINT>(actions.size());
    }
    // Win32 has no mixed mark of its own: a dash in place of the check mark.
    if (state_ == MenuItemState::mixed && kind_ == Kind::item && mixedMark != nullptr) {
      info.fMask |= MIIM_CHECKMARKS;
      info.hbmpChecked = mixedMark;
    }
    InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info);
  }

 private:
  friend class PopupMenu;
  Kind kind_;
  std::string title_;
  MenuAction action_;
  bool enabled_ = true;
  bool hidden_ = false;
  MenuItemState state_ = MenuItemState::off;
  std::unique_ptr<PopupMenu> submenu_;
};

namespace {

// A dash the size of the menu's check mark, monochrome as check marks are (1 is drawn white).
HBITMAP makeMixedMark() {
  const int width = GetSystemMetrics(SM_CXMENUCHECK);
  const int height = GetSystemMetrics(SM_CYMENUCHECK);
  if (width <= 0 || height <= 0) return nullptr;
  const int stride = (width + 15) / 16 * 2;
  // Black on white: the menu draws the check bitmap's black pixels in the text's colour.
  std::vector<BYTE> bits(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0xFF);
  const int thickness = std::max(1, height / 7);
  for (int y = (height - thickness) / 2; y < (height + thickness) / 2; ++y) {
    for (int x = width / 4; x < width - width / 4; ++x) {
      bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) +
           static_cast<std::size_t>(x / 8)] &= static_cast<BYTE>(~(0x80U >> (x % 8)));
    }
  }
  return CreateBitmap(width, height, 1, 1, bits.data());
}

}  // namespace

MenuItem& PopupMenu::addItem(std::string title, MenuAction action, std::string /*shortcut*/) {
  // A menu of the notification area has no shortcuts to show: its keys are the arrows and Enter.
  rows_.push_back(std::make_unique<Row>(Row::Kind::item, std::move(title), std::move(action)));
  return *rows_.back();
}

MenuItem& PopupMenu::addChoice(std::string title, MenuAction action) {
  rows_.push_back(std::make_unique<Row>(Row::Kind::choice, std::move(title), std::move(action)));
  return *rows_.back();
}

void PopupMenu::addSeparator() {
  rows_.push_back(std::make_unique<Row>(Row::Kind::separator, std::string(), MenuAction::none()));
}

Menu& PopupMenu::addSubmenu(std::string title) {
  auto row = std::make_unique<Row>(Row::Kind::submenu, std::move(title), MenuAction::none());
  row->submenu_ = std::make_unique<PopupMenu>();
  rows_.push_back(std::move(row));
  return rows_.back()->submenu();
}

PopupMenu::PopupMenu() = default;

PopupMenu::~PopupMenu() {
  if (mixedMark_ != nullptr) DeleteObject(mixedMark_);
}

HMENU PopupMenu::build(std::vector<const MenuAction*>& actions) const {
  if (mixedMark_ == nullptr) mixedMark_ = makeMixedMark();
  return buildWith(actions, mixedMark_);
}

// NOLINTNEXTLINE(misc-no-recursion): as deep as the menu's submenus, one here
HMENU PopupMenu::buildWith(std::vector<const MenuAction*>& actions, HBITMAP mixedMark) const {
  HMENU menu = CreatePopupMenu();
  for (const auto& row : rows_) {
    if (!row->hidden()) row->appendTo(menu, actions, mixedMark);
  }
  return menu;
}

std::optional<MenuAction> PopupMenu::track(HWND window, POINT anchor) {
  onOpening();
  std::vector<const MenuAction*> actions;
  HMENU menu = build(actions);
  // Without it the menu stays open after a click elsewhere.
  SetForegroundWindow(window);
  const UINT alignment =
      GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
  const BOOL chosen = TrackPopupMenuEx(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN | alignment, anchor.x,
      anchor.y, window, nullptr);
  // So that the next click on the icon opens the menu again at once.
  PostMessageW(window, WM_NULL, 0, 0);
  DestroyMenu(menu);
  if (chosen <= 0 || static_cast<std::size_t>(chosen) > actions.size()) return std::nullopt;
  return *actions[static_cast<std::size_t>(chosen) - 1];
}

}  // namespace quillby
