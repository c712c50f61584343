/*
 * Turns history entries into a monthly account of how long a full charge lasts. measure() groups
 * the entries into steps per headset and works out the months; text() and json() then walk the
 * same nested lists, so both give headsets and months in the same order. The sentence for a month
 * comes from FullChargeRuntime::text() in both, which is also told whether the month is the
 * current one.
 */
#include "app/health_report.h"

#include "text/json_string.h"

namespace quillby::HealthReport {
namespace {

using FullChargeRuntime::Month;

template <class Number>
std::string numberOrNull(const std::optional<Number>& value) {
  // An empty value becomes a bare null, without quotes, as JSON wants it.
  return value ? std::to_string(*value) : "null";
}

std::string boolean(bool value) {
  return value ? "true" : "false";
}

std::optional<int> rounded(const std::optional<double>& minutes) {
  if (!minutes) return std::nullopt;
  return FullChargeRuntime::rounded(*minutes);
}

// The last month listed is the month of now.
bool isCurrent(const Headset& headset, const Month& month) {
  // Compares addresses, not contents, so month must be a reference into headset.months; a copy
  // would never count as current.
  return &month == &headset.months.back();
}

}  // namespace

std::vector<Headset> measure(std::span<const HistoryEntry> entries, TimePoint now,
                             std::chrono::seconds utcOffset) {
  std::vector<Headset> out;
  for (const auto& [headset, steps] : FullChargeRuntime::stepsOf(entries)) {
    out.push_back({headset, FullChargeRuntime::months(steps, now, utcOffset)});
  }
  return out;
}

std::string text(std::span<const Headset> headsets, const Language& language) {
  std::string out;
  for (const auto& headset : headsets) {
    for (const auto& month : headset.months) {
      out += FullChargeRuntime::monthName(month) + "  " + headset.headset + "  " +
             FullChargeRuntime::text(month, isCurrent(headset, month), language) + "\n";
    }
  }
  // No month was listed, either because there is no headset or because none has months. An empty
  // month marked current, with only the needed count set, yields the line about how much use is
  // needed.
  if (out.empty()) {
    Month none;
    none.dischargesNeeded = static_cast<int>(FullChargeRuntime::sessionsForTrust);
    out = FullChargeRuntime::text(none, true, language) + "\n";
  }
  return out;
}

std::string json(std::span<const Headset> headsets, const Language& language) {
  std::vector<std::string> objects;
  for (const auto& headset : headsets) {
    for (const auto& month : headset.months) {
      std::string object = "{\"headset\":" + jsonString(headset.headset);
      object += ",\"month\":" + jsonString(FullChargeRuntime::monthName(month));
      object += ",\"full_charge_minutes\":" + numberOrNull(rounded(month.minutes));
      object += ",\"plus_minus_minutes\":" + numberOrNull(rounded(month.plusMinusMinutes));
      object += ",\"sessions\":" + std::to_string(month.sessions);
      object += ",\"steps\":" + std::to_string(month.steps);
      object += ",\"trusted\":" + boolean(month.trusted);
      object += ",\"first_trusted\":" + boolean(month.firstTrusted);
      object += ",\"percent_of_first\":" + numberOrNull(month.percentOfFirst);
      object += ",\"drop\":" + boolean(month.drop);
      object += ",\"text\":" +
                jsonString(FullChargeRuntime::text(month, isCurrent(headset, month), language));
      objects.push_back(object + "}");
    }
  }
  if (objects.empty()) return "[]\n";
  std::string out = "[\n";
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // JSON allows no trailing comma: of two objects, the first ends in a comma and a line break,
    // the second in a line break alone.
    out += objects[i] + (i + 1 < objects.size() ? ",\n" : "\n");
  }
  return out + "]\n";
}

}  // namespace quillby::HealthReport
