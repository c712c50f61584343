/*
 * Drives the tray icon with a recorder in place of the shell and checks which calls reach it, in
 * what order and with what data. The fixture's recorder copies each call into calls and answers
 * with taskbarThere, so a test can play a missing taskbar by clearing that flag. Events from
 * Explorer and Windows are imitated by messages sent to the loop's window, which needs no running
 * loop. Tests clear calls between steps, so each check sees just what the last step caused. The
 * last test covers the tooltip's text alone.
 */
#include "backends/windows/desktop/notify_icon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/windows/desktop/notify_icon_status_bar.h"

namespace quillby {
namespace {

// What reached the shell, a call each.
struct Call {
  DWORD message = 0;
  UINT flags = 0;
  HICON icon = nullptr;
  std::wstring tip;
  std::wstring infoTitle;
  std::wstring info;
  UINT version = 0;
  // Measured while the call is under way, since the handle may be destroyed once the icon is
  // replaced.
  int iconSize = 0;
};

// GetIconInfo hands out new copies of both bitmaps, which the caller must delete, or each recorded
// call would leak two. No icon, or one that cannot be read, counts as size 0.
int sizeOf(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || GetIconInfo(icon, &info) == FALSE) return 0;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

class NotifyIconTest : public ::testing::Test {
 protected:
  NotifyIcon::Shell recorder() {
    // The strings are copied into the Call because data is only lent for the length of the call.
    // The lambda holds this, so the icon must not outlive the fixture.
    return [this](DWORD message, NOTIFYICONDATAW& data) {
      calls.push_back({message, data.uFlags, data.hIcon, data.szTip, data.szInfoTitle, data.szInfo,
                       data.uVersion, sizeOf(data.hIcon)});
      return taskbarThere;
    };
  }
  std::vector<DWORD> messages() const {
    std::vector<DWORD> out;
    for (const auto& call : calls) out.push_back(call.message);
    return out;
  }
  // As Explorer broadcasts it when its taskbar starts again.
  void taskbarCreated() const {
    // The message number is registered by name and so is the same in every process of the session.
    // SendMessageW returns after the window has handled it, so the calls can be checked at once.
    SendMessageW(loop->window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  }

  std::shared_ptr<MessageLoop> loop = std::make_shared<MessageLoop>();
  std::vector<Call> calls;
  bool taskbarThere = true;
  // A shared system icon, which must not be destroyed.
  HICON picture = LoadIconW(nullptr, IDI_APPLICATION);
};

TEST_F(NotifyIconTest, AddedOnceWithVersion4ThenChangedInPlaceAndDeletedAtTheEnd) {
  NotifyIcon icon(loop, recorder());
  icon.show(picture, L"Headset battery: 80%");
  icon.show(picture, L"Headset battery: 70%");
  icon.remove();
  icon.remove();
  // Two shows give one add and one change, and the second remove gives no call at all.
  ASSERT_EQ(messages(), (std::vector<DWORD>{NIM_ADD, NIM_SETVERSION, NIM_MODIFY, NIM_DELETE}));
  EXPECT_EQ(calls[0].flags & (NIF_MESSAGE | NIF_ICON | NIF_TIP), NIF_MESSAGE | NIF_ICON | NIF_TIP);
  EXPECT_EQ(calls[0].tip, L"Headset battery: 80%");
  EXPECT_EQ(calls[1].version, static_cast<UINT>(NOTIFYICON_VERSION_4));
  EXPECT_EQ(calls[2].tip, L"Headset battery: 70%");
}

TEST_F(NotifyIconTest, ComesBackWhenExplorerRestartsAndNotOnceRemoved) {
  NotifyIcon icon(loop, recorder());
  int restored = 0;
  icon.onRestored = [&] { ++restored; };
  taskbarCreated();
  EXPECT_TRUE(calls.empty()) << "nothing to put back before it was shown";
  icon.show(picture, L"Headset battery: 80%");
  calls.clear();
  taskbarCreated();
  ASSERT_EQ(messages(), (std::vector<DWORD>{NIM_ADD, NIM_SETVERSION}));
  EXPECT_EQ(calls[0].tip, L"Headset battery: 80%");
  EXPECT_EQ(calls[0].icon, picture);
  EXPECT_EQ(restored, 1);
  icon.remove();
  calls.clear();
  taskbarCreated();
  EXPECT_TRUE(calls.empty());
}

TEST_F(NotifyIconTest, AnIconLostWithoutAWordIsAddedAgain) {
  NotifyIcon icon(loop, recorder());
  icon.show(picture, L"a");
  calls.clear();
  // Explorer ended: changing the icon fails, and the next try adds it once the taskbar is back.
  taskbarThere = false;
  icon.show(picture, L"b");
  // The failed change is followed at once by an attempt to add. That fails too, so no version is
  // set and the icon counts as not shown.
  EXPECT_EQ(messages(), (std::vector<DWORD>{NIM_MODIFY, NIM_ADD}));
  EXPECT_FALSE(icon.isShown());
  taskbarThere = true;
  calls.clear();
  icon.show(picture, L"c");
  EXPECT_EQ(messages(), (std::vector<DWORD>{NIM_ADD, NIM_SETVERSION}));
}

TEST_F(NotifyIconTest, BalloonsReplaceAndWithdrawOnlyWhileTheIconIsThere) {
  NotifyIcon icon(loop, recorder());
  icon.balloon(L"Headset battery low", L"20% left", nullptr);
  EXPECT_TRUE(calls.empty());
  icon.show(picture, L"tip");
  calls.clear();
  icon.balloon(L"Headset battery low", L"20% left", nullptr);
  icon.withdrawBalloon();
  ASSERT_EQ(messages(), (std::vector<DWORD>{NIM_MODIFY, NIM_MODIFY}));
  // Compared whole rather than masked: a balloon must not touch the icon or its tip by setting
  // their flags as well.
  EXPECT_EQ(calls[0].flags, static_cast<UINT>(NIF_INFO));
  EXPECT_EQ(calls[0].infoTitle, L"Headset battery low");
  EXPECT_EQ(calls[0].info, L"20% left");
  EXPECT_EQ(calls[1].flags, static_cast<UINT>(NIF_INFO));
  // An empty text under NIF_INFO is how the shell is told to take a balloon down.
  EXPECT_EQ(calls[1].info, L"");
}

TEST_F(NotifyIconTest, AClickOrAKeyOnTheIconOpensWhereTheTaskbarSays) {
  NotifyIcon icon(loop, recorder());
  std::vector<POINT> anchors;
  icon.onActivated = [&](POINT anchor) { anchors.push_back(anchor); };
  icon.show(picture, L"tip");
  const auto event = [&](UINT what, int x, int y) {
    // The layout of version 4: the anchor's x and y in wParam, the event in the low word of lParam
    // and the icon's identifier, here 1, in the high word.
    SendMessageW(loop->window(), NotifyIcon::callbackMessage, MAKEWPARAM(x, y),
                 MAKELPARAM(what, 1));
  };
  event(WM_MOUSEMOVE, 1, 1);
  event(NIN_SELECT, 700, 580);
  event(WM_CONTEXTMENU, 710, 585);
  event(NIN_KEYSELECT, 720, 590);
  event(WM_LBUTTONDOWN, 2, 2);
  // Of the five events the mouse move and the bare button press are ignored; the select, context
  // menu and key select each give one anchor.
  ASSERT_EQ(anchors.size(), 3U);
  EXPECT_EQ(anchors[0].x, 700);
  EXPECT_EQ(anchors[0].y, 580);
  EXPECT_EQ(anchors[2].x, 720);
}

// The status item draws the icon at the taskbar's size and theme, and draws it again when either
// changes, not otherwise.
TEST_F(NotifyIconTest, TheStatusItemRedrawsForANewDpiOrThemeOnly) {
  auto icon = std::make_shared<NotifyIcon>(loop, recorder());
  int size = 16;
  bool light = false;
  // Both lambdas read the test's variables by reference, so assigning size or light below changes
  // what the bar finds when it next asks.
  NotifyIconStatusBar bar(loop, icon, nullptr, {[&] { return size; }, [&] { return light; }});
  auto item = bar.makeStatusItem();
  item->show({.percent = 80, .title = " 80%", .details = {"Headset battery: 80%"}});
  ASSERT_EQ(messages(), (std::vector<DWORD>{NIM_ADD, NIM_SETVERSION}));
  EXPECT_EQ(calls[0].iconSize, 16);

  calls.clear();
  SendMessageW(loop->window(), WM_SETTINGCHANGE, 0, 0);
  EXPECT_TRUE(calls.empty()) << "nothing changed";

  size = 24;  // the taskbar's monitor at 150 %
  // 144 is 150 % of 96 dots per inch, and 16 pixels grow to 24 to match.
  SendMessageW(loop->window(), WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
  ASSERT_EQ(messages(), (std::vector<DWORD>{NIM_MODIFY}));
  EXPECT_EQ(calls[0].iconSize, 24);

  calls.clear();
  light = true;
  const wchar_t theme[] = L"ImmersiveColorSet";
  SendMessageW(loop->window(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(theme));
  ASSERT_EQ(messages(), (std::vector<DWORD>{NIM_MODIFY}));
  EXPECT_EQ(calls[0].iconSize, 24);

  calls.clear();
  // The test still holds the NotifyIcon, so the delete comes from the status item's end and not
  // from the icon's.
  item.reset();
  EXPECT_EQ(messages(), (std::vector<DWORD>{NIM_DELETE}));
}

TEST(NotifyIconStatusBarTest, TheTooltipHoldsTheRowsThatFitWhole) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::wstring tip;
  };
  // The tip has room for 127 characters and a NUL. The first row's 20, a line break and these 100
  // make 121; another break and the 14 of "Updated: 12:00" would make 136, so that row is dropped.
  const std::string long100(100, 'x');
  const std::vector<Case> cases = {
      {"the battery and the time left",
       {"Headset battery: 80%", "Time left: about 5 h"},
       L"Headset battery: 80%\nTime left: about 5 h"},
      {"a row that would not fit whole is left out",
       {"Headset battery: 80%", long100, "Updated: 12:00"},
       L"Headset battery: 80%\n" + std::wstring(100, L'x')},
      {"a first row too long is cut", {std::string(200, 'y')}, std::wstring(127, L'y')},
      {"no rows: the name", {}, L"Quillby"},
      {"not ASCII", {"Заряд гарнитуры: 80%"}, L"Заряд гарнитуры: 80%"},
  };
  for (const auto& c : cases) {
    StatusFace face;
    face.details = c.rows;
    EXPECT_EQ(NotifyIconStatusBar::tooltip(face), c.tip) << c.name;
  }
}

}  // namespace
}  // namespace quillby
