#include "history/history_recorder.h"

#include <gtest/gtest.h>

#include "history/history_test_support.h"

namespace quillby {
namespace {

using namespace HistoryTestSupport;
using Kind = HistoryEntry::Kind;

const std::vector<std::uint8_t> address{0x11, 0x22, 0x33, 0x44, 0x55, 0xa6};
constexpr const char* key = "11:22:33:44:55:A6";

HeadsetObservation seen(std::optional<bool> on, std::optional<int> level, bool withAddress = true,
                        bool dongle = true) {
  return {dongle, on, level, withAddress ? std::optional(address) : std::nullopt};
}

// Observations at seconds from the start, and everything the recorder writes.
struct Step {
  double seconds;
  HeadsetObservation observation;
};

std::vector<std::string> record(const std::vector<Step>& steps, std::optional<double> stopAt = {}) {
  HistoryRecorder recorder;
  std::vector<HistoryEntry> written = recorder.start(at(0));
  for (const auto& step : steps) {
    auto more = recorder.observe(step.observation, at(step.seconds / 60));
    written.insert(written.end(), more.begin(), more.end());
  }
  if (stopAt) {
    auto more = recorder.stop(at(*stopAt / 60));
    written.insert(written.end(), more.begin(), more.end());
  }
  return describe(written);
}

TEST(HistoryRecorderTest, HeadsetKeyIsItsAddressOrUnknown) {
  EXPECT_EQ(HistoryRecorder::headsetKey(address), key);
  EXPECT_EQ(HistoryRecorder::headsetKey(std::nullopt), "unknown headset");
  EXPECT_EQ(HistoryRecorder::headsetKey(std::vector<std::uint8_t>{}), "unknown headset");
}

TEST(HistoryRecorderTest, SteadyReadingsWriteNothing) {
  std::vector<Step> steps{{1, seen(true, 7)}};
  // An hour of status polls at the same level.
  for (int i = 1; i <= 240; ++i) steps.push_back({1.0 + 15 * i, seen(true, 7)});
  EXPECT_EQ(record(steps), (std::vector<std::string>{"+0s recorder-started", "+1s dongle-arrived",
                                                     "+1s headset-on 11:22:33:44:55:A6",
                                                     "+1s reading 11:22:33:44:55:A6 7"}));
}

TEST(HistoryRecorderTest, RecordsEachChange) {
  const std::vector<Step> steps{
      {1, seen(std::nullopt, std::nullopt, false)},  // the dongle, nothing known yet
      {1.05, seen(true, std::nullopt, false)},
      {1.35, seen(true, 7, false)},  // the first reading comes before the address
      {2.1, seen(true, 7)},
      {60, seen(true, 7)},
      {120, seen(true, 6)},
      {180, seen(true, std::nullopt)},  // a reading not understood
      {240, seen(true, 6)},
      {300, seen(false, std::nullopt)},
      {360, seen(true, std::nullopt)},
      {361, seen(true, 6)},  // on again at the same level: recorded, a session may start here
      {420, seen(std::nullopt, std::nullopt, false, false)},
  };
  EXPECT_EQ(record(steps, 480), (std::vector<std::string>{
                                    "+0s recorder-started",
                                    "+1s dongle-arrived",
                                    "+1.05s headset-on 11:22:33:44:55:A6",
                                    "+1.35s reading 11:22:33:44:55:A6 7",
                                    "+120s reading 11:22:33:44:55:A6 6",
                                    "+300s headset-off 11:22:33:44:55:A6",
                                    "+360s headset-on 11:22:33:44:55:A6",
                                    "+361s reading 11:22:33:44:55:A6 6",
                                    "+420s dongle-left",
                                    "+480s recorder-stopped",
                                }));
}

TEST(HistoryRecorderTest, AStepIsWrittenOnceWhateverTheOrderOfTheAnswers) {
  // The battery answer may come before the connection answer: the level read then is the on
  // headset's, and the answer that it is on adds the headset-on alone.
  EXPECT_EQ(record({{1, seen(std::nullopt, 7)}, {14, seen(true, 7)}, {60, seen(true, 7)}}),
            (std::vector<std::string>{"+0s recorder-started", "+1s dongle-arrived",
                                      "+1s reading 11:22:33:44:55:A6 7",
                                      "+14s headset-on 11:22:33:44:55:A6"}));
  // Off and on again after it: a new start, whose first reading is written even at that level.
  EXPECT_EQ(record({{1, seen(std::nullopt, 7)},
                    {14, seen(true, 7)},
                    {30, seen(false, std::nullopt)},
                    {45, seen(true, std::nullopt)},
                    {46, seen(true, 7)}}),
            (std::vector<std::string>{
                "+0s recorder-started", "+1s dongle-arrived", "+1s reading 11:22:33:44:55:A6 7",
                "+14s headset-on 11:22:33:44:55:A6", "+30s headset-off 11:22:33:44:55:A6",
                "+45s headset-on 11:22:33:44:55:A6", "+46s reading 11:22:33:44:55:A6 7"}));
  // Said off after a reading while unknown: the headset went off, and coming on again reads anew.
  EXPECT_EQ(
      record({{1, seen(std::nullopt, 7)}, {14, seen(false, std::nullopt)}, {30, seen(true, 7)}}),
      (std::vector<std::string>{
          "+0s recorder-started", "+1s dongle-arrived", "+1s reading 11:22:33:44:55:A6 7",
          "+14s headset-off 11:22:33:44:55:A6", "+30s headset-on 11:22:33:44:55:A6",
          "+30s reading 11:22:33:44:55:A6 7"}));
}

TEST(HistoryRecorderTest, HeadsetEntriesWaitForTheAddressAWhile) {
  // No address within the wait: the entries go out as the unknown headset's, in their order and
  // with their own times.
  EXPECT_EQ(record({{1, seen(true, 7, false)},
                    {16, seen(true, 7, false)},
                    {31, seen(true, 6, false)},
                    {46, seen(true, 6, false)}}),
            (std::vector<std::string>{
                "+0s recorder-started", "+1s dongle-arrived", "+1s headset-on unknown headset",
                "+1s reading unknown headset 7", "+31s reading unknown headset 6"}));
  // The dongle leaving or the recorder stopping first does not lose them.
  EXPECT_EQ(
      record({{1, seen(true, 7, false)}, {5, seen(std::nullopt, std::nullopt, false, false)}}),
      (std::vector<std::string>{"+0s recorder-started", "+1s dongle-arrived",
                                "+1s headset-on unknown headset", "+1s reading unknown headset 7",
                                "+5s dongle-left"}));
  EXPECT_EQ(record({{1, seen(true, 7, false)}}, 5),
            (std::vector<std::string>{"+0s recorder-started", "+1s dongle-arrived",
                                      "+1s headset-on unknown headset",
                                      "+1s reading unknown headset 7", "+5s recorder-stopped"}));
  // The address known once stays the headset's after it goes off and on.
  EXPECT_EQ(record({{1, seen(true, 7)}, {5, seen(false, std::nullopt)}, {9, seen(true, 7, false)}}),
            (std::vector<std::string>{
                "+0s recorder-started", "+1s dongle-arrived", "+1s headset-on 11:22:33:44:55:A6",
                "+1s reading 11:22:33:44:55:A6 7", "+5s headset-off 11:22:33:44:55:A6",
                "+9s headset-on 11:22:33:44:55:A6", "+9s reading 11:22:33:44:55:A6 7"}));
}

TEST(HistoryRecorderTest, AClockSetBackEndsTheWait) {
  EXPECT_EQ(record({{100, seen(true, 7, false)}, {50, seen(true, 7, false)}}),
            (std::vector<std::string>{"+0s recorder-started", "+100s dongle-arrived",
                                      "+100s headset-on unknown headset",
                                      "+100s reading unknown headset 7"}));
}

TEST(HistoryRecorderTest, StartingAgainRecordsTheStateAsNew) {
  HistoryRecorder recorder;
  recorder.start(at(0));
  recorder.observe(seen(true, 7), at(1));
  // Taking over from another process: what is seen now is written again after the start.
  auto written = recorder.start(at(10));
  auto more = recorder.observe(seen(true, 7), at(10));
  written.insert(written.end(), more.begin(), more.end());
  EXPECT_EQ(describe(written),
            (std::vector<std::string>{"+600s recorder-started", "+600s dongle-arrived",
                                      "+600s headset-on 11:22:33:44:55:A6",
                                      "+600s reading 11:22:33:44:55:A6 7"}));
}

}  // namespace
}  // namespace quillby
