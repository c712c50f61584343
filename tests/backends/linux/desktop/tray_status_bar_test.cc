/*
 * Drives the tray icon and its menu through StatusMenu and reads the outcome back from the Qt
 * objects. The tests apply a StatusDisplay with a login state, then compare the menu's actions,
 * the icon's pixels or the tooltip with what is wanted. Rows triggered in Qt come back through the
 * callbacks set on the menu, and Quit ends in a count kept by a recording application. Whether a
 * tray is there is a flag each fixture owns and the bar asks for through a lambda, so one fixture
 * starts with a tray and the other without.
 */
#include "backends/linux/desktop/tray_status_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backends/linux/desktop/tray_icon_painter.h"
#include "desktop_test.h"
#include "status/status_menu.h"

namespace quillby {
namespace {

// Counts the requests to terminate instead of acting on them, so the Quit row can be triggered
// inside the test process.
class RecordingApplication final : public Application {
 public:
  void activate() override {}
  void terminate() override { ++terminations; }
  int terminations = 0;
};

// Keeps the written lines in order, so that a test can check how many there were as well as what
// they said.
class RecordingLog final : public SystemLog {
 public:
  void write(const std::string& category, LogLevel level, const std::string& message) override {
    lines.push_back({category, level, message});
  }
  struct Line {
    std::string category;
    LogLevel level;
    std::string message;
  };
  std::vector<Line> lines;
};

// One row of the menu as a person sees it.
struct Row {
  // When set, the other fields stay at their defaults: rowsOf builds its separators with the same
  // helper as the expected lists, so what Qt says of a separator's other properties is not
  // compared.
  bool separator = false;
  std::string title;
  bool enabled = true;
  bool visible = true;
  std::string shortcut;
  bool checkable = false;
  bool checked = false;
  // In an exclusive group: Qt draws it as a radio item.
  bool radio = false;

  // The comparison covers every field, so a row that differs only in, say, its shortcut fails; the
  // stream operator below is what GoogleTest prints then.
  friend bool operator==(const Row&, const Row&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Row& row) {
    if (row.separator) return out << "---";
    return out << '"' << row.title << "\" enabled=" << row.enabled << " visible=" << row.visible
               << " shortcut=" << row.shortcut << " checkable=" << row.checkable
               << " checked=" << row.checked << " radio=" << row.radio;
  }
};

Row separator() {
  Row row;
  row.separator = true;
  return row;
}

// Information rows are disabled, as they are there to be read, not chosen. A hidden one still
// takes its place in the menu and so has to appear in an expected list.
Row info(std::string title, bool visible = true) {
  Row row;
  row.title = std::move(title);
  row.enabled = false;
  row.visible = visible;
  return row;
}

Row command(std::string title, std::string shortcut = "") {
  Row row;
  row.title = std::move(title);
  row.shortcut = std::move(shortcut);
  return row;
}

const StatusDisplay reading{
    80,          " 80%", false, "Headset battery: 80%", "Raw reading: 00 07", "Updated: 12:00:00",
    std::nullopt};
const StatusDisplay lowReading{
    10,          " 10%", true, "Headset battery: 10%", "Raw reading: 00 00", "Updated: 12:01:00",
    std::nullopt};
// The percentage is empty, not zero, and a dash takes its place in the title; the icon is expected
// to fade for it.
const StatusDisplay headsetOff{std::nullopt,
                               " \u2013",
                               false,
                               "Headset is off or not connected",
                               "Raw reading: none yet",
                               "No reading yet",
                               std::nullopt};

class TrayStatusBarTest : public DesktopTest {
 protected:
  TrayStatusBarTest()
      : application(std::make_shared<RecordingApplication>()),
        log(std::make_shared<RecordingLog>()),
        bar(application, log, [this] { return trayThere; }),
        menu(bar) {}

  QSystemTrayIcon& icon() { return *bar.trayIcon(); }
  // Taken from the icon at each call, so it is whichever menu the icon has at that moment, not one
  // remembered from the start.
  QMenu& qmenu() { return *icon().contextMenu(); }

  std::vector<Row> rows() { return rowsOf(qmenu()); }

  // Turns a menu into comparable rows, hidden ones included. It takes the menu as an argument so
  // that the choices below "Low battery at" can be read the same way.
  static std::vector<Row> rowsOf(const QMenu& menu) {
    std::vector<Row> rows;
    for (QAction* action : menu.actions()) {
      if (action->isSeparator()) {
        rows.push_back(separator());
        continue;
      }
      Row row;
      // Qt doubles an ampersand that is meant literally.
      row.title = action->text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString();
      row.enabled = action->isEnabled();
      row.visible = action->isVisible();
      // The portable form does not change with the platform or the language of the machine.
      row.shortcut = action->shortcut().toString(QKeySequence::PortableText).toStdString();
      row.checkable = action->isCheckable();
      row.checked = action->isChecked();
      // An action outside a group has a null group, hence the check before asking whether it is
      // exclusive.
      row.radio = action->actionGroup() != nullptr && action->actionGroup()->isExclusive();
      rows.push_back(row);
    }
    return rows;
  }

  // Looks for a title in the top level of the menu, undoubling ampersands as rowsOf does; text()
  // returns a copy, so the action itself is not changed. The result is null when no row matches,
  // and the first match wins.
  QAction* find(const std::string& title) {
    for (QAction* action : qmenu().actions()) {
      if (action->text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString() == title)
        return action;
    }
    return nullptr;
  }

  // Asks the icon for a pixmap of the given size, so what is looked at is what the icon hands out
  // for that size.
  QImage iconImage(int size = 32) { return icon().icon().pixmap(size, size).toImage(); }

  // The order of these members matters. The flag, the application and the log must be ready before
  // the bar, whose constructor may already ask for the tray and write to the log, and the menu
  // needs the bar. Destruction runs backwards, so the menu goes before the bar it was built on.
  bool trayThere = true;
  std::shared_ptr<RecordingApplication> application;
  std::shared_ptr<RecordingLog> log;
  TrayStatusBar bar;
  StatusMenu menu;
};

TEST_F(TrayStatusBarTest, LaysTheMenuOutInItsOrder) {
  // No alert settings are given here, yet "Notify when low" is expected to be ticked: that is how
  // the row looks by default.
  menu.apply(reading, MenuItemState::on);
  Row login = command("Launch at login");
  login.checkable = true;
  login.checked = true;
  Row notify = command("Notify when low");
  notify.checkable = true;
  notify.checked = true;
  // The two hidden rows hold fixed places, at index 1 and index 4. Rows are not added and removed
  // as their texts come and go, so positions stay the same from one display to the next.
  const std::vector<Row> expected = {
      info("Headset battery: 80%"),
      info("", /*visible=*/false),
      info("Raw reading: 00 07"),
      info("Updated: 12:00:00"),
      info("", /*visible=*/false),
      separator(),
      command("Refresh now"),
      login,
      separator(),
      command("Battery history\u2026"),
      command("Low battery at"),
      notify,
      separator(),
      command("About Quillby"),
      command("License\u2026"),
      command("Uninstall\u2026"),
      command("Quit Quillby"),
  };
  EXPECT_EQ(rows(), expected);
}

TEST_F(TrayStatusBarTest, TheNoticeRowShowsOnlyWithANotice) {
  StatusDisplay withNotice = reading;
  withNotice.noticeRow = "Launch at login failed: no autostart folder";
  // The last step goes back to a display without a notice: the row must be hidden again and its
  // earlier text emptied, not just be hidden at the start.
  const struct {
    StatusDisplay display;
    Row notice;
  } steps[] = {
      {reading, info("", false)},
      {withNotice, info("Launch at login failed: no autostart folder")},
      {reading, info("", false)},
  };
  for (const auto& step : steps) {
    menu.apply(step.display, MenuItemState::off);
    // Index 4 is the last information row, just before the first separator. at() throws if the
    // menu is shorter, which fails the test instead of reading past the end.
    EXPECT_EQ(rows().at(4), step.notice);
  }
}

TEST_F(TrayStatusBarTest, LowBatteryAtOpensItsChoicesAsRadioItemsWithTheChosenOneMarked) {
  int chosen = 0;
  // Starts from 0, which is none of the choices, so a callback that never ran cannot pass for one
  // that did.
  menu.onLowPercent = [&](int percent) { chosen = percent; };
  menu.apply(reading, MenuItemState::off, AlertSettings{30, true});
  QAction* opener = find("Low battery at");
  ASSERT_NE(opener, nullptr);
  // An action with a menu of its own is what Qt opens as a submenu.
  ASSERT_NE(opener->menu(), nullptr);
  const auto choice = [](std::string title, bool checked) {
    Row row = command(std::move(title));
    row.checkable = true;
    row.checked = checked;
    row.radio = true;
    return row;
  };
  EXPECT_EQ(rowsOf(*opener->menu()), (std::vector<Row>{choice("10%", false), choice("20%", false),
                                                       choice("30%", true), choice("40%", false)}));
  const auto actions = opener->menu()->actions();
  // One common group is what makes the marks exclude each other; separate groups would leave two
  // rows marked after a choice.
  for (QAction* action : actions) EXPECT_EQ(action->actionGroup(), actions.at(0)->actionGroup());

  // Qt moves the mark at once; the threshold then set marks the same row.
  actions.at(3)->trigger();
  // The callback gets the percentage, 40, not the row's index, 3.
  EXPECT_EQ(chosen, 40);
  EXPECT_EQ(rowsOf(*opener->menu()), (std::vector<Row>{choice("10%", false), choice("20%", false),
                                                       choice("30%", false), choice("40%", true)}));
  // Now the mark moves without a click: setting 10 must mark the first row and also clear the 40%
  // row that the trigger marked.
  menu.apply(reading, MenuItemState::off, AlertSettings{10, true});
  EXPECT_EQ(rowsOf(*opener->menu()),
            (std::vector<Row>{choice("10%", true), choice("20%", false), choice("30%", false),
                              choice("40%", false)}));
}

TEST_F(TrayStatusBarTest, ChoicesOneAfterAnotherAreOneGroupThatAnyOtherRowEnds) {
  auto other = bar.makeMenu();
  // Makes a new action for each row that needs one.
  const auto none = [] { return MenuAction::none(); };
  other->addChoice("a", none());
  other->addChoice("b", none());
  other->addSeparator();
  other->addChoice("c", none());
  other->addItem("d", none(), "");
  other->addChoice("e", none());
  other->addSubmenu("f");
  MenuItem& g = other->addChoice("g", none());
  // Set on the last row, so that rows().back() finds it below.
  g.setState(MenuItemState::mixed);
  // Giving the menu to a status item makes it the icon's context menu, so qmenu() and rows() now
  // see these rows instead of those of StatusMenu.
  auto item = bar.makeStatusItem();
  item->setMenu(other);

  std::map<std::string, QActionGroup*> groups;
  for (QAction* action : qmenu().actions()) {
    // Separators have no title to serve as a key.
    if (!action->isSeparator()) groups[action->text().toStdString()] = action->actionGroup();
  }
  // One entry for each title from a to g. The assertion comes first because operator[] below would
  // quietly add a null group for a title that is not there.
  ASSERT_EQ(groups.size(), 7u);
  EXPECT_EQ(groups["a"], groups["b"]);
  EXPECT_EQ(groups["d"], nullptr);
  EXPECT_EQ(groups["f"], nullptr);
  // b is left out because it shares a's group. If any two of these four had one group, the set
  // would hold fewer than four pointers; the check for null is separate, since a single null would
  // still count as a distinct entry.
  const std::set<QActionGroup*> apart{groups["a"], groups["c"], groups["e"], groups["g"]};
  EXPECT_EQ(apart.size(), 4u);
  EXPECT_EQ(apart.count(nullptr), 0u);
  // A radio item has no mixed mark: it shows as not chosen.
  const Row shown = rows().back();
  EXPECT_TRUE(shown.checkable && shown.radio && !shown.checked) << shown;
}

TEST_F(TrayStatusBarTest, TheLoginRowShowsEachOfItsThreeStates) {
  struct Case {
    MenuItemState state;
    bool checkable;
    bool checked;
    bool mark;
  };
  // Off comes a second time after mixed, because leaving the mixed state must bring the check box
  // back and take the icon away again.
  const Case cases[] = {
      {MenuItemState::on, true, true, false},
      {MenuItemState::off, true, false, false},
      {MenuItemState::mixed, false, false, true},
      {MenuItemState::off, true, false, false},
  };
  for (const auto& c : cases) {
    menu.apply(reading, c.state);
    QAction* login = find("Launch at login");
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->isCheckable(), c.checkable) << static_cast<int>(c.state);
    EXPECT_EQ(login->isChecked(), c.checked) << static_cast<int>(c.state);
    // The mixed state wears the style's partly checked box.
    EXPECT_EQ(!login->icon().isNull(), c.mark) << static_cast<int>(c.state);
    if (c.mark) {
      // A non-null icon may still be blank, so the test looks for at least one pixel that is not
      // fully transparent and stops at the first.
      const QImage mark = login->icon().pixmap(16, 16).toImage();
      bool drawn = false;
      for (int y = 0; y < mark.height() && !drawn; ++y) {
        for (int x = 0; x < mark.width() && !drawn; ++x) drawn = mark.pixelColor(x, y).alpha() > 0;
      }
      EXPECT_TRUE(drawn);
    }
    EXPECT_EQ(login->text(), QStringLiteral("Launch at login"));
  }
}

TEST_F(TrayStatusBarTest, ChoosingARowReachesItsCallback) {
  std::map<std::string, int> calls;
  menu.onRefresh = [&] { ++calls["refresh"]; };
  menu.onToggleLogin = [&] { ++calls["toggleLogin"]; };
  menu.onAbout = [&] { ++calls["about"]; };
  menu.onLicense = [&] { ++calls["license"]; };
  menu.onUninstall = [&] { ++calls["uninstall"]; };
  menu.apply(reading, MenuItemState::off);
  const std::pair<std::string, std::string> cases[] = {
      {"Refresh now", "refresh"},   {"Launch at login", "toggleLogin"}, {"About Quillby", "about"},
      {"License\u2026", "license"}, {"Uninstall\u2026", "uninstall"},
  };
  for (const auto& [title, callback] : cases) {
    // Cleared for each row, so the comparison with a map of one entry also catches a row that
    // reaches a second callback or calls its own twice.
    calls.clear();
    QAction* row = find(title);
    ASSERT_NE(row, nullptr) << title;
    row->trigger();
    EXPECT_EQ(calls, (std::map<std::string, int>{{callback, 1}})) << title;
  }
  // None of the rows above may quit the program; that is left to the Quit row.
  EXPECT_EQ(application->terminations, 0);
}

TEST_F(TrayStatusBarTest, QuitAsksTheApplicationToTerminate) {
  // Nothing has been applied yet: the row is there and works from the moment the menu is built.
  QAction* quit = find("Quit Quillby");
  ASSERT_NE(quit, nullptr);
  quit->trigger();
  EXPECT_EQ(application->terminations, 1);
}

TEST_F(TrayStatusBarTest, RowsDoNothingBeforeTheCallbacksAreInstalled) {
  for (const char* title :
       {"Refresh now", "Launch at login", "About Quillby", "License\u2026", "Uninstall\u2026"}) {
    // Passing means getting through each trigger without a crash or an exception while no callback
    // is set. The rows are found before any display has been applied.
    find(title)->trigger();
  }
  EXPECT_EQ(application->terminations, 0);
}

TEST_F(TrayStatusBarTest, OpeningTheMenuTellsTheDelegateEachTime) {
  int opened = 0;
  menu.onOpening = [&] { ++opened; };
  // popup() returns at once, unlike exec(), so the count can be checked while the menu is still
  // open: the call comes with the opening, not the closing.
  qmenu().popup(QPoint(10, 10));
  EXPECT_EQ(opened, 1);
  qmenu().hide();
  // A second opening shows that the call is made each time and not only the first.
  qmenu().popup(QPoint(10, 10));
  qmenu().hide();
  EXPECT_EQ(opened, 2);
}

// A StatusNotifierItem host draws the icon itself and tells the item nothing of where: Qt knows no
// place for it, as here. A menu popped at the pointer would then land away from the icon, as a
// window of its own on Wayland; the host shows its own copy of the menu instead.
TEST_F(TrayStatusBarTest, NoClickOpensAMenuAwayFromAnIconWhosePlaceIsUnknown) {
  menu.apply(reading, MenuItemState::off);
  // The precondition of the whole test: with a known place, the checks below would say nothing
  // about the unknown one.
  ASSERT_FALSE(icon().geometry().isValid());
  for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context,
                            QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick}) {
    // Sent by hand, as no host is there to report a click.
    Q_EMIT icon().activated(reason);
    // A menu opened from a queued call would appear only now.
    QApplication::processEvents();
    EXPECT_FALSE(qmenu().isVisible()) << reason;
    // Looks beyond the known menu, so a copy of it or some other window popping up would be
    // noticed too.
    for (const QWidget* window : QApplication::topLevelWidgets()) {
      EXPECT_FALSE(window->isVisible()) << reason << ' ' << window->metaObject()->className();
    }
  }
}

TEST_F(TrayStatusBarTest, TheIconTurnsRedWhenLowAndBackWhenNot) {
  menu.apply(reading, MenuItemState::off);
  EXPECT_EQ(redPixels(iconImage()), 0);
  menu.apply(lowReading, MenuItemState::off);
  EXPECT_GT(redPixels(iconImage()), 0);
  // The third display shows that the colour follows each display and does not stick once it has
  // turned red.
  menu.apply(reading, MenuItemState::off);
  EXPECT_EQ(redPixels(iconImage()), 0);
}

// Sizes between the usual ones too (a 20 px panel, 22 px at 1.5): drawn for the size, not scaled.
TEST_F(TrayStatusBarTest, TheTrayGetsTheIconDrawnForTheSizeItAsks) {
  menu.apply(lowReading, MenuItemState::off);
  for (const int side : {16, 20, 30, 33, 44, 64}) {
    QImage given = iconImage(side);
    given.setDevicePixelRatio(1);
    // Images in different formats do not compare equal, so both sides are brought to one format
    // first. The painter gets lowReading's values, 10 percent and low.
    EXPECT_EQ(given.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              TrayIconPainter::paint({10, true, false}, side, 1)
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied))
        << side;
  }
}

TEST_F(TrayStatusBarTest, TheIconFadesWithoutAPercentage) {
  menu.apply(reading, MenuItemState::off);
  const QImage awake = iconImage();
  menu.apply(headsetOff, MenuItemState::off);
  const QImage off = iconImage();
  // The strongest alpha anywhere in the 32 by 32 image decides: awake, at least one pixel is fully
  // opaque at 255, while without a percentage every pixel stays below 160. The loop bounds match
  // the default size of iconImage().
  int awakeAlpha = 0, offAlpha = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      awakeAlpha = std::max(awakeAlpha, awake.pixelColor(x, y).alpha());
      offAlpha = std::max(offAlpha, off.pixelColor(x, y).alpha());
    }
  }
  EXPECT_EQ(awakeAlpha, 255);
  EXPECT_LT(offAlpha, 160);
}

TEST_F(TrayStatusBarTest, TheTooltipCarriesTheTitleAndTheInformationRows) {
  StatusDisplay withNotice = reading;
  withNotice.noticeRow = "Approve Quillby in Startup Applications";
  menu.apply(withNotice, MenuItemState::mixed);
  // Rows without text leave no blank line: the empty row after the battery row is skipped, and the
  // display without a notice below ends with no trailing line break.
  EXPECT_EQ(icon().toolTip().toStdString(),
            "Quillby 80%\nHeadset battery: 80%\nRaw reading: 00 07\nUpdated: 12:00:00\n"
            "Approve Quillby in Startup Applications");
  menu.apply(headsetOff, MenuItemState::off);
  EXPECT_EQ(
      icon().toolTip().toStdString(),
      "Quillby \u2013\nHeadset is off or not connected\nRaw reading: none yet\nNo reading yet");
}

TEST_F(TrayStatusBarTest, RowTitlesWithAnAmpersandShowIt) {
  StatusDisplay display = reading;
  display.batteryRow = "Rock & Roll";
  menu.apply(display, MenuItemState::off);
  EXPECT_EQ(rows().at(0), info("Rock & Roll"));
}

TEST_F(TrayStatusBarTest, WithATrayTheIconShowsAtOnceAndNothingIsLogged) {
  // No display has been applied yet; building the bar while a tray is there is enough to show the
  // icon.
  EXPECT_TRUE(icon().isVisible());
  EXPECT_TRUE(log->lines.empty());
}

// The same wiring as the fixture above, but the bar is built while no tray is there.
class NoTrayTest : public DesktopTest {
 protected:
  NoTrayTest()
      : log(std::make_shared<RecordingLog>()),
        bar(std::make_shared<RecordingApplication>(), log, [this] { return trayThere; }),
        menu(bar) {}

  // Declared before the bar, so its constructor already finds the flag false.
  bool trayThere = false;
  std::shared_ptr<RecordingLog> log;
  TrayStatusBar bar;
  StatusMenu menu;
};

TEST_F(NoTrayTest, SaysOnceWhatToInstallAndShowsTheIconWhenATrayAppears) {
  // The line comes from building the bar alone, before any lookForTray(). The assertion guards the
  // indexing below.
  ASSERT_EQ(log->lines.size(), 1u);
  EXPECT_EQ(log->lines[0].level, LogLevel::error);
  EXPECT_NE(log->lines[0].message.find("AppIndicator"), std::string::npos);
  EXPECT_NE(log->lines[0].message.find("KStatusNotifierItem"), std::string::npos);
  EXPECT_FALSE(bar.hasTray());
  EXPECT_FALSE(bar.trayIcon()->isVisible());

  // The menu keeps working meanwhile.
  menu.apply(reading, MenuItemState::on);
  // Looking again and again while there is still no tray must not repeat the message.
  bar.lookForTray();
  bar.lookForTray();
  EXPECT_EQ(log->lines.size(), 1u);
  EXPECT_FALSE(bar.trayIcon()->isVisible());

  // The lambda reads the flag at each call, so the next look finds a tray.
  trayThere = true;
  bar.lookForTray();
  EXPECT_TRUE(bar.hasTray());
  EXPECT_TRUE(bar.trayIcon()->isVisible());
  // Finding the tray adds one line, this time as information and not as an error.
  ASSERT_EQ(log->lines.size(), 2u);
  EXPECT_EQ(log->lines[1].level, LogLevel::info);
  // The display applied while there was no tray has not been lost. Only the first line's 11
  // characters are compared, 7 for the name, a space and 3 for "80%"; the information rows follow.
  EXPECT_EQ(bar.trayIcon()->toolTip().toStdString().substr(0, 11), "Quillby 80%");
}

}  // namespace
}  // namespace quillby
