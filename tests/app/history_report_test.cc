/*
 * Renders one fixed list of history entries as JSON, CSV and text and compares the whole output.
 * The three formats share the entries but differ in how they show a value that an entry does not
 * have.
 */
#include "app/history_report.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quillby {
namespace {

using Kind = HistoryEntry::Kind;

// Whole seconds after noon, so that entry n carries the time 12:00:0n in the expected texts.
std::chrono::system_clock::time_point at(int seconds) {
  using namespace std::chrono;
  return sys_days{year{2026} / January / 1} + hours{12} + std::chrono::seconds(seconds);
}

// Covers an entry with no headset, one with no level, a full one, and level 0, which must show as
// 10% and not be taken for a missing level.
const std::vector<HistoryEntry> entries{
    {at(0), Kind::recorderStarted, {}, {}},
    {at(1), Kind::headsetOn, "11:22:33:44:55:66", {}},
    {at(2), Kind::reading, "11:22:33:44:55:66", 7},
    {at(3), Kind::reading, "unknown headset", 0},
};

// One object to a line, with no comma after the last. A missing headset is null, while level and
// percent are left out altogether.
TEST(HistoryReportTest, Json) {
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
  EXPECT_EQ(HistoryReport::json({}), "[]\n");
}

// CSV keeps all five columns, so missing values leave empty fields. Text pads the event to a
// common width and ends the line after the last known value.
TEST(HistoryReportTest, CsvAndText) {
  EXPECT_EQ(HistoryReport::csv(entries),
            "time,headset,event,level,percent\n"
            "2026-01-01T12:00:00Z,,recorder-started,,\n"
            "2026-01-01T12:00:01Z,11:22:33:44:55:66,headset-on,,\n"
            "2026-01-01T12:00:02Z,11:22:33:44:55:66,reading,7,80\n"
            "2026-01-01T12:00:03Z,unknown headset,reading,0,10\n");
  EXPECT_EQ(HistoryReport::text(entries),
            "2026-01-01T12:00:00Z  recorder-started\n"
            "2026-01-01T12:00:01Z  headset-on        11:22:33:44:55:66\n"
            "2026-01-01T12:00:02Z  reading           11:22:33:44:55:66  80%\n"
            "2026-01-01T12:00:03Z  reading           unknown headset  10%\n");
}

}  // namespace
}  // namespace quillby
