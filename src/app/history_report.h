#pragma once

#include <span>
#include <string>

#include "ports/history_store.h"
#include "text/language.h"

// `quillby history`: the entries as text for a person, JSON or CSV. Times are ISO 8601 in UTC;
// readings carry their level code and the percentage it shows.
namespace quillby::HistoryReport {

// One line an entry: time, event, headset, percentage.
std::string text(std::span<const HistoryEntry> entries, const Language& language = {});
// An array of objects with time, headset (null for the dongle and the recorder), event, and for
// readings level and percent; one object a line.
std::string json(std::span<const HistoryEntry> entries);
// A header line, then time,headset,event,level,percent a line.
std::string csv(std::span<const HistoryEntry> entries);

}  // namespace quillby::HistoryReport
