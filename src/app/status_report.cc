#include "app/status_report.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <vector>

#include "clock/clock_text.h"
#include "history/time_left_estimator.h"
#include "protocol/hex.h"

namespace quillby::StatusReport {
namespace {

std::string orNull(const std::optional<std::string>& text) {
  return text ? StatusReport::quoted(*text) : "null";
}

template <class Number>
std::string numberOrNull(const std::optional<Number>& value) {
  return value ? std::to_string(*value) : "null";
}

std::string boolOrNull(std::optional<bool> value) {
  return value ? (*value ? "true" : "false") : "null";
}

// The keys shared by both objects, without the braces.
std::string statusMembers(const StatusInput& input, const StatusDisplay& display,
                          std::optional<int> level) {
  std::string out;
  out += "\"percent\":" + numberOrNull(input.percent);
  out += ",\"level\":" + numberOrNull(level);
  out += ",\"raw\":" +
         (input.raw.empty() ? std::string("null") : StatusReport::quoted(Hex::lower(input.raw)));
  out += ",\"connected\":" + boolOrNull(input.connected);
  out += std::string(",\"low\":") + (display.isLow ? "true" : "false");
  out += ",\"battery\":" + StatusReport::quoted(display.batteryRow);
  out +=
      ",\"updated\":" + (input.updatedAt ? StatusReport::quoted(ClockText::isoUtc(*input.updatedAt))
                                         : std::string("null"));
  out += ",\"problem\":" + orNull(input.problem);
  out +=
      ",\"minutes_left\":" + numberOrNull(display.timeLeftRow ? input.minutesLeft : std::nullopt);
  return out;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string className(const StatusInput& input, const StatusDisplay& display) {
  if (input.percent) return display.isLow ? "low" : "ok";
  if (input.dongleAttached && input.connected == false) return "off";
  return "none";
}

std::string statusLine(const StatusInput& input, const StatusDisplay& display,
                       const Language& language) {
  if (!display.timeLeftRow || !input.minutesLeft) return display.batteryRow;
  // TRANSLATORS: the battery row, then the estimate of the time left: "Headset battery: 60%
  // (about 5 h left)".
  return language.text("%s (%s left)", {display.batteryRow, TimeLeftEstimator::aboutText(
                                                                *input.minutesLeft, language)});
}

std::string statusJson(const StatusInput& input, const StatusDisplay& display,
                       std::optional<int> level) {
  return "{" + statusMembers(input, display, level) + "}";
}

std::string watchJson(const StatusInput& input, const StatusDisplay& display,
                      std::optional<int> level) {
  std::string tooltip = display.batteryRow;
  if (display.timeLeftRow) tooltip += "\n" + *display.timeLeftRow;
  tooltip += "\n" + display.rawRow + "\n" + display.updatedRow;
  if (display.noticeRow) tooltip += "\n" + *display.noticeRow;
  std::string out = "{\"text\":" + StatusReport::quoted(trimmed(display.menuBarText));
  out += ",\"tooltip\":" + StatusReport::quoted(tooltip);
  out += ",\"class\":" + StatusReport::quoted(className(input, display));
  if (input.percent) out += ",\"percentage\":" + std::to_string(*input.percent);
  out += "," + statusMembers(input, display, level) + "}";
  return out;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          std::array<char, 8> escaped{};
          if (std::snprintf(escaped.data(), escaped.size(), "\\u%04x", static_cast<unsigned>(c)) >
              0) {
            out += escaped.data();
          }
        } else {
          out += c;  // UTF-8 passes as it is
        }
    }
  }
  return out + "\"";
}

}  // namespace quillby::StatusReport
