#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ports/status_bar.h"

namespace quillby {

// A menu shown from the notification area's icon. Win32 menus cannot hide a row, so the menu is
// kept as rows and made afresh each time it opens, with what they show then.
class PopupMenu final : public Menu {
 public:
  PopupMenu();
  ~PopupMenu() override;
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  MenuItem& addItem(std::string title, MenuAction action, std::string shortcut) override;
  MenuItem& addChoice(std::string title, MenuAction action) override;
  void addSeparator() override;
  Menu& addSubmenu(std::string title) override;

  // The menu as Win32 shows it, its submenus included; each row that can be chosen carries, as its
  // command identifier, one more than its action's index in actions. The caller destroys it.
  HMENU build(std::vector<const MenuAction*>& actions) const;
  // Opens the menu at anchor for window, which comes to the front first so that a click elsewhere
  // closes the menu, and returns the action chosen, none when the menu closed without one.
  // onOpening runs before the rows are read.
  std::optional<MenuAction> track(HWND window, POINT anchor);

 private:
  class Row;
  HMENU buildWith(std::vector<const MenuAction*>& actions, HBITMAP mixedMark) const;

  std::vector<std::unique_ptr<Row>> rows_;
  // The dash that stands for the mixed mark, made the first time a menu needs it.
  mutable HBITMAP mixedMark_ = nullptr;
};

}  // namespace quillby
