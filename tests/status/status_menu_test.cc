/*
 * Checks StatusMenu through SimStatusBar, a bar whose item, rows and choices can be read and
 * driven from code. The fixture builds one menu on one bar. Tests push state in with apply and
 * read it back from bar.rows() and bar.face(), or go the other way with bar.open() and
 * bar.choose() and see which callbacks left their name in calls. The row builders spell out the
 * expected rows, and the last test swaps in a bar that holds on to the item after the menu is
 * gone.
 */
#include "status/status_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "backends/sim/sim_status_bar.h"

namespace quillby {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in quillby, beside the
// class that Row belongs to. Inside the unnamed namespace below it would not be found.
void PrintTo(const SimStatusBar::Row& row, std::ostream* os) {
  if (row.isSeparator) {
    *os << "separator";
  } else {
    *os << "\"" << row.title << "\" key \"" << row.shortcut << "\" action "
        << static_cast<int>(row.action) << (row.enabled ? " enabled" : " disabled")
        << (row.hidden ? " hidden" : "") << " state " << static_cast<int>(row.state)
        << (row.isChoice ? " choice" : "");
    // Just the number of submenu rows is printed, so two rows that differ inside their submenus
    // can look alike in a failure message.
    if (!row.submenu.empty()) *os << " opening " << row.submenu.size() << " rows";
  }
}

namespace {

using Kind = MenuAction::Kind;
using Row = SimStatusBar::Row;

Row separator() {
  return Row{.isSeparator = true, .title = "", .enabled = false};
}

Row info(std::string title, bool hidden = false) {
  return Row{.title = std::move(title), .enabled = false, .hidden = hidden};
}

Row command(std::string title, std::string key = "", MenuItemState state = MenuItemState::off) {
  return Row{.title = std::move(title),
             .shortcut = std::move(key),
             .action = Kind::command,
             .state = state};
}

// "Low battery at": its thresholds one group of exclusive choices, the chosen one on.
Row lowBatteryAt(int chosen = 20) {
  Row row{.title = "Low battery at", .enabled = true};
  // The order counts, as vectors compare element by element. A chosen value outside these four,
  // such as 0, leaves every choice off.
  for (const int percent : {10, 20, 30, 40}) {
    row.submenu.push_back(Row{.title = std::to_string(percent) + "%",
                              .action = Kind::command,
                              .state = percent == chosen ? MenuItemState::on : MenuItemState::off,
                              .isChoice = true});
  }
  return row;
}

Row quit() {
  return Row{.title = "Quit Quillby", .shortcut = "q", .action = Kind::terminate};
}

// Gives one of two consistent displays, 20% with the low flag or 80% without it. timeLeftRow is
// not set, so a test that wants an estimate assigns it afterwards. The texts are samples for the
// menu to pass on and need not match the presenter's wording.
StatusDisplay display(std::optional<std::string> notice = std::nullopt, bool isLow = false) {
  return StatusDisplay{.percent = isLow ? 20 : 80,
                       .menuBarText = isLow ? " 20%" : " 80%",
                       .isLow = isLow,
                       .batteryRow = isLow ? "Headset battery: 20%" : "Headset battery: 80%",
                       .rawRow = "Raw reading: 0a ff 01",
                       .updatedRow = "Updated 10:42:00",
                       .noticeRow = std::move(notice)};
}

void expectRows(const std::vector<Row>& actual, const std::vector<Row>& expected) {
  // A wrong size ends this function before the loop can index past the shorter list. It does not
  // end the calling test, since ASSERT returns only from the function it stands in.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Counts from 1, while tests that index bar.rows() count from 0: "row 5" here is rows()[4],
    // the notice.
    EXPECT_EQ(actual[i], expected[i]) << "row " << i + 1;
  }
}

class StatusMenuTest : public testing::Test {
 protected:
  // Every callback leaves its name in calls.
  void installCallbacks() {
    menu->onOpening = [this] { calls.push_back("opening"); };
    menu->onRefresh = [this] { calls.push_back("refresh"); };
    menu->onToggleLogin = [this] { calls.push_back("toggleLogin"); };
    menu->onAbout = [this] { calls.push_back("about"); };
    menu->onLicense = [this] { calls.push_back("license"); };
    menu->onUninstall = [this] { calls.push_back("uninstall"); };
    menu->onHistory = [this] { calls.push_back("history"); };
    menu->onLowPercent = [this](int percent) { calls.push_back("low " + std::to_string(percent)); };
    menu->onToggleNotify = [this] { calls.push_back("toggleNotify"); };
  }

  SimStatusBar bar;
  // Declared after bar because it is built from it, and destroyed before it for the same reason.
  // Holding it by pointer lets a test end the menu early with reset().
  std::unique_ptr<StatusMenu> menu = std::make_unique<StatusMenu>(bar);
  std::vector<std::string> calls;
};

// Pins the order of all 17 rows. The time-left and notice rows are present but hidden from the
// start, so the positions that other tests index stay the same when they appear. lowBatteryAt(0)
// matches no threshold, so none is on yet.
TEST_F(StatusMenuTest, LaysOutTheMenuOnceAndShowsNothingBeforeTheFirstApply) {
  ASSERT_TRUE(bar.hasItem());
  EXPECT_EQ(bar.face(), std::nullopt);
  expectRows(bar.rows(), {
                             info(""),
                             info("", /*hidden=*/true),
                             info(""),
                             info(""),
                             info("", /*hidden=*/true),
                             separator(),
                             command("Refresh now", "r"),
                             command("Launch at login"),
                             separator(),
                             command("Battery history\u2026"),
                             lowBatteryAt(0),
                             command("Notify when low"),
                             separator(),
                             command("About Quillby"),
                             command("License\u2026"),
                             command("Uninstall\u2026"),
                             quit(),
                         });
}

TEST_F(StatusMenuTest, ApplyFillsTheInformationRowsAndLeavesTheRestOfTheLayout) {
  auto shown = display("Launch at login failed: denied");
  shown.timeLeftRow = "Time left: about 5 h 30 min";
  menu->apply(shown, MenuItemState::on, AlertSettings{30, false});

  expectRows(bar.rows(), {
                             info("Headset battery: 80%"),
                             info("Time left: about 5 h 30 min"),
                             info("Raw reading: 0a ff 01"),
                             info("Updated 10:42:00"),
                             info("Launch at login failed: denied"),
                             separator(),
                             command("Refresh now", "r"),
                             command("Launch at login", "", MenuItemState::on),
                             separator(),
                             command("Battery history\u2026"),
                             lowBatteryAt(30),
                             command("Notify when low"),
                             separator(),
                             command("About Quillby"),
                             command("License\u2026"),
                             command("Uninstall\u2026"),
                             quit(),
                         });
}

// Goes low, normal, low: the middle step shows that the flag is cleared, the last that it can be
// set again afterwards.
TEST_F(StatusMenuTest, TheItemShowsThePercentageLowExactlyWhileTheBatteryIsLow) {
  const struct {
    bool isLow;
    int percent;
    std::string title;
  } steps[] = {{true, 20, " 20%"}, {false, 80, " 80%"}, {true, 20, " 20%"}};

  for (const auto& step : steps) {
    menu->apply(display(std::nullopt, step.isLow), MenuItemState::off);
    const auto face = bar.face();
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(face->percent, step.percent);
    EXPECT_EQ(face->isLow, step.isLow);
    EXPECT_EQ(face->title, step.title);
  }
}

// Details keep the row order and skip what is absent. With neither estimate nor notice there are
// three lines; an estimate comes in second, a notice last. The final case sets just the menu bar
// text and the battery row, which leaves one line.
TEST_F(StatusMenuTest, TheItemsDetailsAreTheInformationRowsThatSaySomething) {
  const struct {
    StatusDisplay display;
    std::vector<std::string> details;
  } cases[] = {
      {display(), {"Headset battery: 80%", "Raw reading: 0a ff 01", "Updated 10:42:00"}},
      {display("a notice"),
       {"Headset battery: 80%", "Raw reading: 0a ff 01", "Updated 10:42:00", "a notice"}},
      {[] {
         auto withEstimate = display();
         withEstimate.timeLeftRow = "Time left: about 40 min";
         return withEstimate;
       }(),
       {"Headset battery: 80%", "Time left: about 40 min", "Raw reading: 0a ff 01",
        "Updated 10:42:00"}},
      {StatusDisplay{.menuBarText = " –", .batteryRow = "Dongle not found"}, {"Dongle not found"}},
  };

  for (const auto& c : cases) {
    menu->apply(c.display, MenuItemState::off);
    // The lines below dereference the optional, which is undefined when it is empty, so the test
    // has to stop here in that case.
    ASSERT_TRUE(bar.face().has_value());
    EXPECT_EQ(bar.face()->details, c.details);
    EXPECT_EQ(bar.face()->percent, c.display.percent);
  }
}

// Absent and present notices alternate, so text left over from the step before would show: without
// a notice the row must be hidden and its title empty again.
TEST_F(StatusMenuTest, NoticeRowIsHiddenExactlyWhenThereIsNoNotice) {
  const std::optional<std::string> notices[] = {
      std::nullopt, "Approve Quillby in System Settings > General > Login Items.", std::nullopt,
      "Launch at login failed: ", std::nullopt};

  for (const auto& notice : notices) {
    menu->apply(display(notice), MenuItemState::off);
    ASSERT_EQ(bar.rows().size(), 17u);
    EXPECT_EQ(bar.rows()[4], info(notice.value_or(""), /*hidden=*/!notice.has_value()))
        << notice.value_or("(none)");
  }
}

TEST_F(StatusMenuTest, LoginRowCarriesTheThreeWayState) {
  for (const MenuItemState state :
       {MenuItemState::mixed, MenuItemState::on, MenuItemState::off, MenuItemState::mixed}) {
    menu->apply(display(), state);
    ASSERT_EQ(bar.rows().size(), 17u);
    EXPECT_EQ(bar.rows()[7], command("Launch at login", "", state));
  }
}

TEST_F(StatusMenuTest, TimeLeftRowIsHiddenExactlyWhenThereIsNoEstimate) {
  for (const std::optional<std::string>& row :
       {std::optional<std::string>("Time left: about 2 h"), std::optional<std::string>()}) {
    auto shown = display();
    shown.timeLeftRow = row;
    menu->apply(shown, MenuItemState::off);
    EXPECT_EQ(bar.rows()[1], info(row.value_or(""), /*hidden=*/!row.has_value()));
  }
}

// The expected rows are built from the settings' own fields, so the case with default settings
// repeats no numbers and follows the defaults if they change.
TEST_F(StatusMenuTest, AlertRowsShowTheSettings) {
  for (const AlertSettings& settings :
       {AlertSettings{10, true}, AlertSettings{40, false}, AlertSettings{}}) {
    menu->apply(display(), MenuItemState::off, settings);
    EXPECT_EQ(bar.rows()[10], lowBatteryAt(settings.lowPercent));
    EXPECT_EQ(bar.rows()[11], command("Notify when low", "",
                                      settings.notify ? MenuItemState::on : MenuItemState::off));
  }
}

// " > " leads into a submenu: "Low battery at > 10%" must hand 10 to onLowPercent, which records
// "low 10". Quit goes to the bar's onTerminate instead of a StatusMenu callback, so its case
// expects empty calls and one termination.
TEST_F(StatusMenuTest, ChoosingARowCallsExactlyItsCallbackOnce) {
  installCallbacks();
  int terminations = 0;
  bar.onTerminate = [&] { ++terminations; };
  menu->apply(display("a notice"), MenuItemState::off);

  const struct {
    std::string title;
    std::vector<std::string> calls;
    int terminations;
  } cases[] = {
      {"Refresh now", {"refresh"}, 0},           {"Launch at login", {"toggleLogin"}, 0},
      {"About Quillby", {"about"}, 0},           {"License\u2026", {"license"}, 0},
      {"Uninstall\u2026", {"uninstall"}, 0},     {"Quit Quillby", {}, 1},
      {"Battery history\u2026", {"history"}, 0}, {"Low battery at > 10%", {"low 10"}, 0},
      {"Low battery at > 40%", {"low 40"}, 0},   {"Notify when low", {"toggleNotify"}, 0},
  };

  for (const auto& c : cases) {
    calls.clear();
    terminations = 0;
    EXPECT_TRUE(bar.choose(c.title)) << c.title;
    EXPECT_EQ(calls, c.calls) << c.title;
    EXPECT_EQ(terminations, c.terminations) << c.title;
  }
}

TEST_F(StatusMenuTest, RowsWithoutAnActionOrOutOfSightCannotBeChosen) {
  installCallbacks();
  int terminations = 0;
  bar.onTerminate = [&] { ++terminations; };
  menu->apply(display(), MenuItemState::off);

  // Each title misses for its own reason: disabled information rows, the blank title of separators
  // and hidden rows, three dots in place of U+2026, a missing ellipsis, wrong case, a mere prefix,
  // a parent row, a choice without its parent, a threshold not offered, and a path through a row
  // that has no submenu.
  for (const std::string title :
       {"Headset battery: 80%", "Raw reading: 0a ff 01", "Updated 10:42:00", "", "License...",
        "Uninstall", "refresh now", "Quit", "Low battery at", "40%", "Low battery at > 50%",
        "Refresh now > 40%"}) {
    EXPECT_FALSE(bar.choose(title)) << title;
  }
  EXPECT_THAT(calls, testing::IsEmpty());
  EXPECT_EQ(terminations, 0);
}

TEST_F(StatusMenuTest, OpeningRunsOnOpeningOncePerOpening) {
  installCallbacks();

  EXPECT_TRUE(bar.open());
  EXPECT_EQ(calls, (std::vector<std::string>{"opening"}));
  EXPECT_TRUE(bar.open());
  EXPECT_TRUE(bar.choose("About Quillby"));
  EXPECT_EQ(calls, (std::vector<std::string>{"opening", "opening", "about"}));
}

// The result of open and choose tells whether the menu or row could be used, not whether anything
// ran, so both are true here with no callback set.
TEST_F(StatusMenuTest, ChoosingBeforeCallbacksAreInstalledDoesNothing) {
  menu->apply(display("a notice"), MenuItemState::mixed);
  const auto rowsBefore = bar.rows();
  const auto faceBefore = bar.face();

  EXPECT_TRUE(bar.open());
  for (const char* title :
       {"Refresh now", "Launch at login", "About Quillby", "License\u2026", "Uninstall\u2026"}) {
    EXPECT_TRUE(bar.choose(title)) << title;
  }
  EXPECT_EQ(bar.rows(), rowsBefore);
  EXPECT_EQ(bar.face(), faceBefore);
}

TEST_F(StatusMenuTest, EmptiedCallbacksAreSkipped) {
  menu->onOpening = nullptr;
  menu->onRefresh = nullptr;

  EXPECT_TRUE(bar.open());
  EXPECT_TRUE(bar.choose("Refresh now"));
}

TEST_F(StatusMenuTest, ACallbackMayReplaceItselfWhileRunning) {
  // The inner assignment replaces the function object whose body is still running. The first
  // choice must finish with the old body; the new one counts from the second choice on.
  menu->onRefresh = [this] {
    calls.push_back("first");
    menu->onRefresh = [this] { calls.push_back("second"); };
  };

  EXPECT_TRUE(bar.choose("Refresh now"));
  EXPECT_TRUE(bar.choose("Refresh now"));
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(StatusMenuTest, TheItemLeavesTheBarWithTheMenu) {
  installCallbacks();
  // Once the menu is destroyed, open and choose return false, unlike the case of missing
  // callbacks, where the rows are still there to be chosen.
  menu.reset();

  EXPECT_FALSE(bar.hasItem());
  EXPECT_EQ(bar.face(), std::nullopt);
  EXPECT_THAT(bar.rows(), testing::IsEmpty());
  EXPECT_FALSE(bar.open());
  EXPECT_FALSE(bar.choose("Refresh now"));
  EXPECT_THAT(calls, testing::IsEmpty());
}

// A platform that keeps the item and its menu after their owner lets go, as a real one may while
// the menu is on screen.
class RetainingBar : public StatusBar {
 public:
  std::shared_ptr<StatusItem> makeStatusItem() override {
    // emplace_back returns a reference to the stored pointer, and the result is a copy of it, so
    // items stays an owner after the caller lets go.
    return items.emplace_back(sim.makeStatusItem());
  }
  std::shared_ptr<Menu> makeMenu() override { return sim.makeMenu(); }

  SimStatusBar sim;
  // Declared after sim, so the kept items are released before the bar that made them.
  std::vector<std::shared_ptr<StatusItem>> items;
};

TEST(StatusMenuOutlived, ARetainedMenuNoLongerReachesTheGoneStatusMenu) {
  RetainingBar bar;
  // Declared before menu and so outlives it: a callback that still ran after the reset would be
  // recorded here.
  std::vector<std::string> calls;
  auto menu = std::make_unique<StatusMenu>(bar);
  menu->onOpening = [&] { calls.push_back("opening"); };
  menu->onRefresh = [&] { calls.push_back("refresh"); };
  menu.reset();

  // Makes sure the item really was kept. The rows can then still be opened and chosen, yet neither
  // callback may run.
  ASSERT_TRUE(bar.sim.hasItem());
  EXPECT_TRUE(bar.sim.open());
  EXPECT_TRUE(bar.sim.choose("Refresh now"));
  EXPECT_THAT(calls, testing::IsEmpty());
}

}  // namespace
}  // namespace quillby
