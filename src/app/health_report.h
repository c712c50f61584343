#pragma once

#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "history/full_charge_runtime.h"
#include "ports/history_store.h"
#include "text/language.h"

// `quillby history --health`: how long a full charge of each headset lasted, month by month, as
// text for a person or JSON. The JSON's keys are the same in every language; its text and the
// text report follow the language.
namespace quillby::HealthReport {

using TimePoint = std::chrono::system_clock::time_point;

struct Headset {
  std::string headset;
  std::vector<FullChargeRuntime::Month> months;
};

// Each headset of the entries that has a completed step, by its key, with its months to the
// month of now; months begin utcOffset ahead of UTC.
std::vector<Headset> measure(std::span<const HistoryEntry> entries, TimePoint now,
                             std::chrono::seconds utcOffset);

// One line a month: "2026-03  11:22:33:44:55:66  A full charge lasts about 8 h (± 10 min)"; a
// line of how much use is needed when there is no month yet.
std::string text(std::span<const Headset> headsets, const Language& language = {});
// An array of objects, one a line: headset, month, full_charge_minutes, plus_minus_minutes,
// sessions, steps, trusted, first_trusted, percent_of_first, drop and text.
std::string json(std::span<const Headset> headsets, const Language& language = {});

}  // namespace quillby::HealthReport
