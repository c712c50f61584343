/*
 * Turns minute offsets into history entries and entries back into short text, so a test can write
 * a history as a list of numbers. The builders and describe() share one origin, at(0): whatever is
 * placed through at() reads back as its distance from there.
 */
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ports/history_store.h"

// Entries written in minutes from a fixed start, and read back as one line each.
namespace quillby::HistoryTestSupport {

using TimePoint = std::chrono::system_clock::time_point;

inline TimePoint at(double minutes) {
  using namespace std::chrono;
  // Noon UTC, as sys_days carries no local time zone.
  const TimePoint start = sys_days{year{2026} / January / 1} + hours{12};
  // Fractions of a minute survive: at(0.025) lies 1.5 seconds after the start.
  return start + duration_cast<system_clock::duration>(duration<double, std::ratio<60>>(minutes));
}

inline HistoryEntry reading(double minutes, int level, std::string headset = "H") {
  return {at(minutes), HistoryEntry::Kind::reading, std::move(headset), level};
}
inline HistoryEntry on(double minutes, std::string headset = "H") {
  return {at(minutes), HistoryEntry::Kind::headsetOn, std::move(headset), {}};
}
inline HistoryEntry off(double minutes, std::string headset = "H") {
  return {at(minutes), HistoryEntry::Kind::headsetOff, std::move(headset), {}};
}
inline HistoryEntry global(double minutes, HistoryEntry::Kind kind) {
  return {at(minutes), kind, {}, {}};
}

// "+1.5s headset-on 11:22:33:44:55:66" or "+90s reading H 7", seconds from at(0).
inline std::string describe(const HistoryEntry& entry) {
  const double seconds = std::chrono::duration<double>(entry.time - at(0)).count();
  std::string text = "+" + std::to_string(seconds);
  // to_string writes six decimals, so 1.5 arrives as "1.500000" and is cut to "1.5". 90 arrives as
  // "90.000000" and stops at "90."; the point keeps its own zero from being cut.
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  text += "s " + std::string(historyKindName(entry.kind));
  if (!entry.headset.empty()) text += " " + entry.headset;
  if (entry.level) text += " " + std::to_string(*entry.level);
  return text;
}

inline std::vector<std::string> describe(const std::vector<HistoryEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) out.push_back(describe(entry));
  return out;
}

}  // namespace quillby::HistoryTestSupport
