/*
 * Checks how recorded history is written out as JSON, CSV and text, and how entries are put in
 * order of time. The three formats share one constant list that holds an entry without a headset,
 * one with a headset but no level, and two readings, so each format has to show what is absent in
 * its own way. Times are fixed in UTC, and the text output gets its time formatter from the
 * caller, so no result depends on the time zone of the machine.
 */
#include "app/history_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

#include "clock/clock_text.h"
#include "support/fake_catalog.h"

namespace quillby {
namespace {

using Kind = HistoryEntry::Kind;

// Starts at noon UTC, so the hour that the text test adds stays within the same day.
std::chrono::system_clock::time_point at(int seconds) {
  using namespace std::chrono;
  return sys_days{year{2026} / January / 1} + hours{12} + std::chrono::seconds(seconds);
}

// The last reading has level 0, which must still be written as a level and not be taken for a
// missing one. Levels 7 and 0 are expected as 80 and 10 percent.
const std::vector<HistoryEntry> entries{
    {at(0), Kind::recorderStarted, {}, {}},
    {at(1), Kind::headsetOn, "11:22:33:44:55:66", {}},
    {at(2), Kind::reading, "11:22:33:44:55:66", 7},
    {at(3), Kind::reading, "unknown headset", 0},
};

TEST(HistoryReportTest, Json) {
  // Each entry is an object on a line of its own. A missing headset is written as null, while
  // level and percent are left out altogether for an event that is not a reading.
  EXPECT_EQ(HistoryReport::json(entries),
            "[\n"
            "{\"time\":\"2026-01-01T12:00:00Z\",\"headset\":null,\"event\":\"recorder-started\"},\n"
            "{\"time\":\"2026-01-01T12:00:01Z\",\"headset\":\"11:22:33:44:55:66\","
            "\"event\":\"headset-on\"},\n"
            "{\"time\":\"2026-01-01T12:00:02Z\",\"headset\":\"11:22:33:44:55:66\","
            "\"event\":\"reading\",\"level\":7,\"percent\":80},\n"
            "{\"time\":\"2026-01-01T12:00:03Z\",\"headset\":\"unknown headset\","
            "\"event\":\"reading\",\"level\":0,\"percent\":10}\n"
            "]\n");
  // With no entries the brackets close on the same line, so the output is still a valid JSON
  // array.
  EXPECT_EQ(HistoryReport::json({}), "[]\n");
}

TEST(HistoryReportTest, Csv) {
  // Every row keeps its four commas, so a missing headset, level or percent leaves an empty field
  // and the columns do not shift.
  EXPECT_EQ(HistoryReport::csv(entries),
            "time,headset,event,level,percent\n"
            "2026-01-01T12:00:00Z,,recorder-started,,\n"
            "2026-01-01T12:00:01Z,11:22:33:44:55:66,headset-on,,\n"
            "2026-01-01T12:00:02Z,11:22:33:44:55:66,reading,7,80\n"
            "2026-01-01T12:00:03Z,unknown headset,reading,0,10\n");
}

// The text is the person's: the time as the caller formats it (local time), the events and an
// unknown headset in the user's language, the columns kept in line.
TEST(HistoryReportTest, TextIsInTheUsersLanguageAndTime) {
  // Stands in for a local time zone one hour ahead of UTC: 12:00:02 must come out as 13:00:02,
  // which shows that the report uses the formatter it is given.
  const auto hourLater = [](std::chrono::system_clock::time_point when) {
    return ClockText::utcTimeOfDay(when + std::chrono::hours(1));
  };
  EXPECT_EQ(HistoryReport::text(entries, {}, hourLater),
            "13:00:00  recording started\n"
            "13:00:01  headset on          11:22:33:44:55:66\n"
            "13:00:02  reading             11:22:33:44:55:66  80%\n"
            "13:00:03  reading             unknown headset  10%\n");
  const auto russian = testing::languageWith("ru", {{"reading", "показание"},
                                                    {"headset on", "гарнитура включена"},
                                                    {"recording started", "запись начата"},
                                                    {"unknown headset", "неизвестная гарнитура"}});
  // Padding has to count characters, not bytes: a Cyrillic letter takes two bytes in UTF-8, so
  // "показание" is 9 characters but 18 bytes. The headset starts 20 characters after the event
  // does, as in English.
  EXPECT_EQ(HistoryReport::text(entries, russian, hourLater),
            "13:00:00  запись начата\n"
            "13:00:01  гарнитура включена  11:22:33:44:55:66\n"
            "13:00:02  показание           11:22:33:44:55:66  80%\n"
            "13:00:03  показание           неизвестная гарнитура  10%\n");
}

// Two recorders that overlapped, or a clock set back, wrote entries out of order.
TEST(HistoryReportTest, ByTimeSortsAndKeepsTheOrderOfEqualTimes) {
  // The two entries at second 1 differ only in kind, so the result shows whether the sort is
  // stable.
  const std::vector<HistoryEntry> written{
      {at(5), Kind::reading, "a", 5},
      {at(1), Kind::recorderStarted, {}, {}},
      {at(1), Kind::dongleArrived, {}, {}},
      {at(3), Kind::reading, "a", 6},
  };
  std::vector<std::pair<int, Kind>> order;
  for (const auto& entry : HistoryReport::byTime(written)) {
    // Turns each time back into whole seconds after at(0), so that the expected list can be read
    // against the one above.
    order.emplace_back(static_cast<int>((entry.time - at(0)) / std::chrono::seconds(1)),
                       entry.kind);
  }
  EXPECT_EQ(order, (std::vector<std::pair<int, Kind>>{{1, Kind::recorderStarted},
                                                      {1, Kind::dongleArrived},
                                                      {3, Kind::reading},
                                                      {5, Kind::reading}}));
}

}  // namespace
}  // namespace quillby
