#pragma once

#include <chrono>
#include <string>

// Wall-clock times as the product writes them.
namespace quillby::ClockText {

// "HH:MM:SS" in UTC.
std::string utcTimeOfDay(std::chrono::system_clock::time_point when);
// The time of day with seconds as the process's locale writes it (%X): "HH:MM:SS" in the C
// locale, the user's own once a desktop application has adopted it.
std::string localTimeOfDay(std::chrono::system_clock::time_point when);
// ISO 8601 in UTC, to the second: "2026-01-01T12:00:00Z".
std::string isoUtc(std::chrono::system_clock::time_point when);

}  // namespace quillby::ClockText
