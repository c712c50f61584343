#pragma once

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ports/history_store.h"
#include "text/language.h"

// `quillby history`: the entries as text for a person, JSON or CSV. Times are ISO 8601 in UTC in
// JSON and CSV, which keep the events' identifiers; the text is the user's language and local
// time. Readings carry their level code and the percentage it shows.
namespace quillby::HistoryReport {

using FormatTime = std::function<std::string(std::chrono::system_clock::time_point)>;

// The entries in the order of their times; entries of one time keep the order they were written
// in (two recorders that overlapped, or a clock set back, write them out of order).
std::vector<HistoryEntry> byTime(std::span<const HistoryEntry> entries);
// One line an entry: time (as formatTime writes it), event, headset, percentage.
std::string text(std::span<const HistoryEntry> entries, const Language& language,
                 const FormatTime& formatTime);
// An array of objects with time, headset (null for the dongle and the recorder), event, and for
// readings level and percent; one object a line.
std::string json(std::span<const HistoryEntry> entries);
// A header line, then time,headset,event,level,percent a line.
std::string csv(std::span<const HistoryEntry> entries);

}  // namespace quillby::HistoryReport
