#include "app/history_report.h"

#include <algorithm>
#include <array>
#include <utility>

#include "clock/clock_text.h"
#include "history/history_recorder.h"
#include "text/json_string.h"

namespace quillby::HistoryReport {
namespace {

using Kind = HistoryEntry::Kind;

// The events as a person reads them; the identifiers stay in JSON and CSV.
constexpr std::array<std::pair<Kind, const char*>, 7> eventTexts{{
    // TRANSLATORS: an event of the battery history, in a column of quillby history.
    {Kind::reading, N_("reading")},
    // TRANSLATORS: an event of the battery history: the headset was switched on.
    {Kind::headsetOn, N_("headset on")},
    // TRANSLATORS: an event of the battery history: the headset was switched off.
    {Kind::headsetOff, N_("headset off")},
    // TRANSLATORS: an event of the battery history: the dongle was plugged in.
    {Kind::dongleArrived, N_("dongle plugged in")},
    // TRANSLATORS: an event of the battery history: the dongle was unplugged.
    {Kind::dongleLeft, N_("dongle unplugged")},
    // TRANSLATORS: an event of the battery history: Quillby began recording.
    {Kind::recorderStarted, N_("recording started")},
    // TRANSLATORS: an event of the battery history: Quillby stopped recording.
    {Kind::recorderStopped, N_("recording stopped")},
}};

std::string eventText(Kind kind, const Language& language) {
  for (const auto& [k, english] : eventTexts) {
    if (k == kind) return language.text(english);
  }
  return std::string(historyKindName(kind));
}

// Pads text with blanks to width characters (code points, not bytes).
std::string padded(std::string text, std::size_t width) {
  const auto characters =
      static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
      }));
  if (characters < width) text.append(width - characters, ' ');
  return text;
}

// Level codes count from zero in steps of ten percent: code 7 gives (7 + 1) * 10, so "80". No
// level gives an empty string.
std::string percentOf(const HistoryEntry& entry) {
  return entry.level ? std::to_string((*entry.level + 1) * 10) : std::string();
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string field(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string out = "\"";
  // A quote inside the value is doubled, so a"b becomes "a""b".
  for (const char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::vector<HistoryEntry> byTime(std::span<const HistoryEntry> entries) {
  std::vector<HistoryEntry> sorted(entries.begin(), entries.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const HistoryEntry& a, const HistoryEntry& b) { return a.time < b.time; });
  return sorted;
}

std::string text(std::span<const HistoryEntry> entries, const Language& language,
                 const FormatTime& formatTime) {
  constexpr std::size_t eventWidth = 18;
  std::string out;
  for (const auto& entry : entries) {
    std::string line =
        formatTime(entry.time) + "  " + padded(eventText(entry.kind, language), eventWidth);
    if (entry.headset == HistoryRecorder::unknownHeadset) {
      // TRANSLATORS: a headset whose address was never learnt, in quillby history.
      line += "  " + language.text("unknown headset");
    } else if (!entry.headset.empty()) {
      line += "  " + entry.headset;
    }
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
    // Missing values leave their field empty but keep the commas, so the columns stay aligned with
    // the header.
    out += ClockText::isoUtc(entry.time) + "," + field(entry.headset) + "," +
           std::string(historyKindName(entry.kind)) + "," +
           (entry.level ? std::to_string(*entry.level) : std::string()) + "," + percentOf(entry) +
           "\n";
  }
  return out;
}

}  // namespace quillby::HistoryReport
