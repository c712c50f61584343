/*
 * Builds real Win32 menus from the portable menu model and reads them back through the menu API,
 * without ever showing one. build returns the menu and fills a list of actions; a row's
 * identifier, less one, is the index of its action in that list. rowsOf turns a built menu into
 * plain rows, so titles, marks and order can be compared. The tests destroy each menu they build.
 */
#include "backends/windows/desktop/popup_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillby {
namespace {

struct Row {
  std::wstring title;
  bool separator = false;
  bool enabled = true;
  bool checked = false;
  bool radio = false;
  bool customMark = false;
  bool submenu = false;
  UINT id = 0;
};

std::vector<Row> rowsOf(HMENU menu) {
  std::vector<Row> rows;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t title[128] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    // Each kind of data must be asked for here, or GetMenuItemInfoW leaves its field at zero and
    // the row would look unmarked.
    info.fMask = MIIM_STRING | MIIM_STATE | MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS;
    info.dwTypeData = title;
    info.cch = 127;
    // TRUE looks the row up by position; by identifier, separators and rows without an action
    // could not be told apart.
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    rows.push_back({title, (info.fType & MFT_SEPARATOR) != 0, (info.fState & MFS_DISABLED) == 0,
                    (info.fState & MFS_CHECKED) != 0, (info.fType & MFT_RADIOCHECK) != 0,
                    info.hbmpChecked != nullptr, info.hSubMenu != nullptr, info.wID});
  }
  return rows;
}

// The menu as Win32 shows it: the rows that are not hidden, in order, with their marks; each row
// that can be chosen runs its own action.
TEST(PopupMenuTest, ShowsTheRowsAsTheyStandAndEachChoiceRunsItsAction) {
  PopupMenu menu;
  std::vector<std::string> ran;
  // The name is copied into the action, since the parameter is gone by the time it runs; ran is
  // shared by reference.
  const auto doing = [&](std::string what) {
    return MenuAction::command([&ran, what] { ran.push_back(what); });
  };
  menu.addItem("Headset battery: 80%", MenuAction::none(), "").setEnabled(false);
  menu.addItem("Notice", MenuAction::none(), "").setHidden(true);
  menu.addSeparator();
  menu.addItem("Refresh now", doing("refresh"), "r");
  menu.addItem("Launch at login", doing("login"), "").setState(MenuItemState::mixed);
  Menu& low = menu.addSubmenu("Low battery at");
  low.addChoice("10%", doing("10"));
  low.addChoice("20%", doing("20")).setState(MenuItemState::on);
  menu.addItem("Tom & Jerry", doing("amp"), "");
  menu.addItem("Quit Quillby", MenuAction::terminate(), "q");

  std::vector<const MenuAction*> actions;
  HMENU built = menu.build(actions);
  const auto rows = rowsOf(built);
  // Eight rows were added, the separator and the submenu included, and the hidden one is left out.
  ASSERT_EQ(rows.size(), 7U);
  EXPECT_EQ(rows[0].title, L"Headset battery: 80%");
  EXPECT_FALSE(rows[0].enabled);
  // Identifiers of rows with an action start at 1, so 0 marks a row that has nothing to run.
  EXPECT_EQ(rows[0].id, 0U);
  EXPECT_TRUE(rows[1].separator);
  EXPECT_EQ(rows[2].title, L"Refresh now") << "no shortcut shown in a tray's menu";
  EXPECT_TRUE(rows[2].enabled);
  EXPECT_FALSE(rows[2].checked);
  EXPECT_TRUE(rows[3].checked);
  EXPECT_TRUE(rows[3].customMark) << "the mixed mark is a dash of its own";
  EXPECT_TRUE(rows[4].submenu);
  // Win32 shows a doubled & as one; a single one would vanish and underline the next letter.
  EXPECT_EQ(rows[5].title, L"Tom && Jerry") << "an & is no access key";
  EXPECT_EQ(rows[6].title, L"Quit Quillby");

  // Positions count the separator but not the hidden row, which puts the submenu at 4.
  const auto choices = rowsOf(GetSubMenu(built, 4));
  ASSERT_EQ(choices.size(), 2U);
  EXPECT_TRUE(choices[0].radio);
  EXPECT_FALSE(choices[0].checked);
  EXPECT_TRUE(choices[1].radio);
  EXPECT_TRUE(choices[1].checked);
  EXPECT_FALSE(choices[1].customMark);

  // Every row's identifier names its own action.
  for (const auto id : {rows[2].id, rows[3].id, choices[0].id, choices[1].id, rows[5].id}) {
    ASSERT_GE(id, 1U);
    ASSERT_LE(id, actions.size());
    actions[id - 1]->run();
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"refresh", "login", "10", "20", "amp"}));
  ASSERT_GE(rows[6].id, 1U);
  // Only the kind is checked; the action is not run.
  EXPECT_EQ(actions[rows[6].id - 1]->kind(), MenuAction::Kind::terminate);
  // This destroys the submenu along with its parent.
  DestroyMenu(built);
}

TEST(PopupMenuTest, ARowShownAgainComesBackInItsPlace) {
  PopupMenu menu;
  menu.addItem("one", MenuAction::none(), "");
  // The reference is used after another row has been added, so rows must keep their addresses
  // while the menu grows.
  MenuItem& notice = menu.addItem("notice", MenuAction::none(), "");
  menu.addItem("two", MenuAction::none(), "");
  notice.setHidden(true);
  std::vector<const MenuAction*> actions;
  HMENU hidden = menu.build(actions);
  EXPECT_EQ(GetMenuItemCount(hidden), 2);
  DestroyMenu(hidden);
  notice.setHidden(false);
  notice.setTitle("Turn Quillby on in Settings > Apps > Startup.");
  HMENU shown = menu.build(actions);
  const auto rows = rowsOf(shown);
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[1].title, L"Turn Quillby on in Settings > Apps > Startup.");
  DestroyMenu(shown);
}

}  // namespace
}  // namespace quillby
