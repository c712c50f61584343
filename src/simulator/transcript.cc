/*
 * Renders the simulation's state and requests as transcript text. The functions share no state;
 * each builds a string from its arguments, and the caller decides where it goes. Those that
 * describe history, health, charts, menus and the display return whole lines with their line
 * breaks, while timePrefix and describeRequest return pieces without one. Lists of history or
 * health with nothing in them still produce a line, so that emptiness shows in the transcript.
 */
#include "simulator/transcript.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "clock/clock_text.h"
#include "protocol/hex.h"
#include "protocol/proto.h"

namespace quillby::Transcript {
namespace {

// The address of a connect or disconnect request: its value without the trailing profile.
std::string linkRequest(const char* name, const Bytes& value) {
  const auto profile = Proto::controlProfile.size();
  // The sizes are unsigned, so subtracting from a value shorter than the profile would wrap to a
  // huge length and take first() out of bounds. Such a value yields an empty address.
  const auto addressLength = value.size() >= profile ? value.size() - profile : 0;
  return std::string(name) + " " + Hex::upper(std::span(value).first(addressLength), " ");
}

const char* loginWord(MenuItemState login) {
  switch (login) {
    case MenuItemState::on:
      return "on";
    case MenuItemState::mixed:
      return "mixed";
    case MenuItemState::off:
      return "off";
  }
  // A state not named in the switch reads as off.
  return "off";
}

}  // namespace

std::string describeHistory(const std::vector<HistoryEntry>& entries) {
  std::string out;
  for (const auto& entry : entries) {
    out += "history: " + ClockText::utcTimeOfDay(entry.time) + " " +
           std::string(historyKindName(entry.kind));
    // The headset and level are left out when absent, so a line has a varying number of fields.
    if (!entry.headset.empty()) out += " " + entry.headset;
    if (entry.level) out += " " + std::to_string(*entry.level);
    out += "\n";
  }
  if (entries.empty()) out += "history: (empty)\n";
  return out;
}

std::string describeHealth(std::span<const HealthReport::Headset> headsets,
                           const Language& language) {
  std::string out;
  for (const auto& headset : headsets) {
    for (const auto& month : headset.months) {
      out += "health: " + FullChargeRuntime::monthName(month) + " " + headset.headset +
             " sessions " + std::to_string(month.sessions) + " steps " +
             std::to_string(month.steps) + ": " +
             FullChargeRuntime::text(month, &month == &headset.months.back(), language) + "\n";
    }
  }
  // Tests the text rather than the headsets, so headsets without months also give "(none)".
  if (out.empty()) out = "health: (none)\n";
  return out;
}

std::string describeRuntime(const HistoryChart& chart) {
  std::string out = "history window: runtime; " + chart.runtimeSummary + "\n";
  for (const auto& month : chart.runtime) {
    out += "  " + FullChargeRuntime::monthName(month.year, month.month);
    // Both the estimate and its margin are needed; with either missing the month reads "not
    // trusted", and its other marks are not printed.
    if (month.minutes && month.plusMinusMinutes) {
      out += " " + std::to_string(FullChargeRuntime::rounded(*month.minutes)) + " min ± " +
             std::to_string(FullChargeRuntime::rounded(*month.plusMinusMinutes));
      if (month.percentOfFirst) out += ", " + std::to_string(*month.percentOfFirst) + "%";
      if (month.firstTrusted) out += ", the first";
      if (month.drop) out += ", shorter";
    } else {
      out += " not trusted";
    }
    out += "\n";
  }
  return out;
}

// NOLINTNEXTLINE(misc-no-recursion): a menu's rows hold its submenus' rows, a few levels at most
std::string describeMenu(const std::vector<SimStatusBar::Row>& rows, int depth) {
  std::string out;
  // Two spaces a level, placed after the "menu: " prefix so that each line still starts with it.
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  for (const auto& row : rows) {
    // Skipping here also leaves out the row's submenu, even where rows in it are not hidden
    // themselves.
    if (row.hidden) continue;
    if (row.isSeparator) {
      out += "menu: " + indent + "---\n";
      continue;
    }
    out += "menu: " + indent + row.title;
    if (!row.shortcut.empty()) out += " (" + row.shortcut + ")";
    if (row.state == MenuItemState::on) out += " [on]";
    if (row.state == MenuItemState::mixed) out += " [mixed]";
    if (!row.enabled) out += " (inactive)";
    // A row without a submenu adds an empty string, which is where the recursion ends.
    out += "\n" + describeMenu(row.submenu, depth + 1);
  }
  return out;
}

std::string describeChart(const HistoryChart& chart) {
  const auto when = [](std::chrono::system_clock::time_point time) {
    return ClockText::utcText(time, "%m-%d %H:%M");
  };
  std::string out = "history window: " + std::to_string(chart.days) +
                    (chart.days == 1 ? " day" : " days") + ", " + when(chart.start) + " to " +
                    when(chart.end) + "; low " + std::to_string(chart.lowPercent) + "%";
  if (chart.criticalPercent) out += ", critical " + std::to_string(*chart.criticalPercent) + "%";
  // The estimate needs both its starting level and its end; with one missing the whole phrase is
  // left out.
  if (chart.now && chart.emptyAt) {
    out += "; estimate from " + std::to_string(chart.now->percent) + "% to empty at " +
           when(*chart.emptyAt);
  }
  out += "\n";
  for (const auto& stretch : chart.stretches) {
    out += "  steps";
    for (const auto& point : stretch.points) {
      out += " " + when(point.time) + " " + std::to_string(point.percent) + "%";
    }
    out += " until " + when(stretch.end) + "\n";
  }
  for (const auto& charge : chart.charges) {
    out += "  charged at " + when(charge.time) + ": " + std::to_string(charge.fromPercent) +
           "% to " + std::to_string(charge.toPercent) + "%\n";
  }
  return out;
}

std::string timePrefix(double seconds) {
  std::array<char, 48> text{};
  // A time of 1.5 gives "[+1.500] ". snprintf cuts a text too long for the array and still
  // terminates it; a negative result means it failed, and the prefix is then empty.
  if (std::snprintf(text.data(), text.size(), "[+%.3f] ", seconds) < 0) return {};
  return text.data();
}

std::string describeRequest(std::span<const std::uint8_t> report) {
  const auto replies = Proto::parseFrames(report);
  if (replies.empty()) return "unreadable report";
  // Only the first frame is described; any further frames in the same report are passed over.
  const auto& reply = replies.front();
  namespace Tags = Proto::Tags;
  if (Tags::battery.matches(reply)) return "battery";
  if (Tags::connection.matches(reply)) return "connectionStatus";
  if (Tags::sppStatus.matches(reply)) return "linkStatus";
  if (Tags::sppConnect.matches(reply)) return linkRequest("openLink", reply.value);
  if (Tags::sppDisconnect.matches(reply)) return linkRequest("closeLink", reply.value);
  // An unknown request is shown by its two tag numbers, so it still appears in the transcript.
  return "request " + std::to_string(reply.tag1) + "/" + std::to_string(reply.tag2);
}

// Writes the same eight fields in a fixed order. An absent optional row prints "(hidden)" instead
// of dropping its line, so transcripts of different states line up.
std::string describeDisplay(const StatusDisplay& display, MenuItemState login) {
  std::string out;
  out += "menubar: \"" + display.menuBarText + "\"\n";
  out += std::string("low: ") + (display.isLow ? "yes" : "no") + "\n";
  out += "battery: " + display.batteryRow + "\n";
  out += "time left: " + display.timeLeftRow.value_or("(hidden)") + "\n";
  out += "raw: " + display.rawRow + "\n";
  out += "updated: " + display.updatedRow + "\n";
  out += "notice: " + display.noticeRow.value_or("(hidden)") + "\n";
  out += std::string("login: ") + loginWord(login) + "\n";
  return out;
}

}  // namespace quillby::Transcript
