#include "app/history_report.h"

#include "clock/clock_text.h"
#include "text/json_string.h"

namespace quillby::HistoryReport {
namespace {

std::string percentOf(const HistoryEntry& entry) {
  return entry.level ? std::to_string((*entry.level + 1) * 10) : std::string();
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string field(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string out = "\"";
  for (const char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string text(std::span<const HistoryEntry> entries, const Language& language) {
  std::string out;
  for (const auto& entry : entries) {
    std::string line = ClockText::isoUtc(entry.time) + "  ";
    std::string event(historyKindName(entry.kind));
    event.resize(std::max<std::size_t>(event.size(), 16), ' ');
    line += event;
    if (!entry.headset.empty()) line += "  " + entry.headset;
    if (entry.level) line += "  " + language.percent((*entry.level + 1) * 10);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

std::string json(std::span<const HistoryEntry> entries) {
  if (entries.empty()) return "[]\n";
  std::string out = "[\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    out += "{\"time\":" + jsonString(ClockText::isoUtc(entry.time));
    out +=
        ",\"headset\":" + (entry.headset.empty() ? std::string("null") : jsonString(entry.headset));
    out += ",\"event\":" + jsonString(historyKindName(entry.kind));
    if (entry.level) {
      out += ",\"level\":" + std::to_string(*entry.level) + ",\"percent\":" + percentOf(entry);
    }
    out += i + 1 < entries.size() ? "},\n" : "}\n";
  }
  return out + "]\n";
}

std::string csv(std::span<const HistoryEntry> entries) {
  std::string out = "time,headset,event,level,percent\n";
  for (const auto& entry : entries) {
    out += ClockText::isoUtc(entry.time) + "," + field(entry.headset) + "," +
           std::string(historyKindName(entry.kind)) + "," +
           (entry.level ? std::to_string(*entry.level) : std::string()) + "," + percentOf(entry) +
           "\n";
  }
  return out;
}

}  // namespace quillby::HistoryReport
